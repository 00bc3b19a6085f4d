// Where the lines of a stream start, as byte offsets from its first byte, for -b: the lines are
// the search's (LF, CR LF and a lone CR end one, numbered from 1), and the offsets are kept for
// the lines the search may still show - those that start within the last RetainFactor reads'
// worth of bytes, the last keepLines lines before the one being read, and that one - as the
// decoders keep their lines' own bytes (Utf8Source.h).
// Tested through sjgrep -b in tests/sjgrep_options_test.cpp (ByteOffsetsAcrossBlocks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

class TLineOffsets {
  public:
    static constexpr size_t RetainFactor = 4;

    explicit TLineOffsets(size_t keepLines) : KeepLines(keepLines) {}

    // The stream's next bytes, one read's worth.
    void Pass(std::string_view bytes);
    // The offset of line lineNo's first byte; nullopt for a line not kept (or not begun).
    std::optional<uint64_t> Of(int64_t lineNo) const;
    // The number of the line being read, and the offset it starts at.
    uint64_t LastLine() const { return FirstLineNo + Starts.size() - 1; }
    uint64_t LastStart() const { return Starts.back(); }
    uint64_t PassedBytes() const { return Passed; }

  private:
    void Trim();

    std::deque<uint64_t> Starts{0};  // of the kept lines, the last one being read
    uint64_t FirstLineNo = 1;        // the number of Starts.front()
    uint64_t Passed = 0;             // bytes passed
    size_t LargestRead = 0;
    bool AfterCr = false;  // the last byte passed is a CR: an LF next belongs to it
    const size_t KeepLines;
};
