// The input of a UTF-8 file as the search reads it: the file's blocks decoded to CP932
// (TUtf8Decoder), handed out through Read like the blocks of a CP932 file. It also keeps the
// file's own bytes of the lines the search may still report, so that a reported line prints as
// it is in the file (the terminal's UTF-8 as it was written; --bytes: the bytes themselves),
// characters CP932 cannot hold included.
//
// Lines are the search's lines: LF, CR LF and a lone CR end one, numbered from 1; the decoded
// text has the same line ends. The byte order mark is dropped from both texts. The own bytes of
// a line are kept while the line may still be reported: while it lies within the last
// RetainFactor reads' worth of decoded text handed out, or is among the last keepLines lines
// (the context lines asked for before a match), and always the line being read. So memory stays
// bounded by the longest line and the context, as for a CP932 file.
// Tested in tests/utf8_input_test.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "grep/Utf8Decoder.h"

class TUtf8Source {
  public:
    // Reads up to count bytes of the file into buffer; 0 at its end.
    using TRawRead = std::function<size_t(char* buffer, size_t count)>;
    static constexpr size_t RetainFactor = 4;

    // Where the source takes over when the input was read as it is up to there (all ASCII,
    // which reads the same either way): the number of the line it is in, the line's bytes
    // before, and whether they followed a CR (an LF next ends the line before).
    struct TTakeOver {
        uint64_t LineNo = 1;
        std::string LineSoFar;
        bool AfterCr = false;
        uint64_t LineStart = 0;  // the offset of the line's first byte in the file
    };

    // firstBlock: bytes already read from the file's start (the sniffed block); readRaw gives
    // the rest. keepLines: complete lines always kept behind the line being read.
    TUtf8Source(TRawRead readRaw, std::string firstBlock, size_t keepLines);
    // The same from a place later in the file: firstBlock starts there (no byte order mark is
    // looked for), and the text before it has been handed out already.
    TUtf8Source(TRawRead readRaw, std::string firstBlock, size_t keepLines, TTakeOver from);

    // Up to count bytes of the decoded text; 0 at the end. One raw read at most per call.
    size_t Read(char* buffer, size_t count);

    // The file's own bytes will not be asked for: none are kept from now on, however long a
    // line is, and OriginalLine gives nullopt.
    void ForgetOwnBytes();

    // The file's bytes of line lineNo, without its line end; nullopt once the line was dropped
    // (or before it was read, or after ForgetOwnBytes).
    std::optional<std::string_view> OriginalLine(uint64_t lineNo) const;
    // The offset in the file's bytes (counted from its first, a byte order mark included) of
    // the byte at `at` of OriginalLine(lineNo); nullopt as for OriginalLine.
    std::optional<uint64_t> OwnOffset(uint64_t lineNo, size_t at) const;
    // The number of the first line whose own bytes are still kept.
    uint64_t FirstLine() const { return FirstLineNo; }

  private:
    struct TLine {
        size_t RawStart;        // in Kept
        uint64_t DecodedStart;  // offset in the whole decoded text
    };

    void ReadOnce(std::string& raw, size_t count);
    void Take(std::string_view raw, bool atEnd);
    void Trim();

    TRawRead ReadRaw;
    TUtf8Decoder Decoder;
    std::string Decoded;  // decoded text not handed out yet
    size_t DecodedUsed = 0;
    uint64_t DecodedTotal = 0;  // decoded bytes made so far
    uint64_t HandedOut = 0;     // decoded bytes given to Read's callers
    size_t LargestRead = 0;
    bool AtEnd = false;
    std::string FirstBlock;
    bool FirstTaken = false;
    bool MarkChecked = false;

    std::string Kept;          // the file's bytes from the first kept line on
    uint64_t KeptOffset = 0;   // the offset of Kept's first byte in the file
    std::deque<TLine> Lines;   // the kept lines, the last one being read
    uint64_t FirstLineNo = 1;  // number of Lines.front()
    bool AfterCr = false;      // the last byte taken was a CR: an LF next belongs to it
    const size_t KeepLines;
    bool KeepOwnBytes = true;
    std::string Scratch;
};
