// Turns the bytes of a file saved as UTF-8 into the CP932 text the search reads, block by block.
//
// Characters split the same way everywhere (Utf8CharLength): a well-formed UTF-8 sequence is one
// character; any other byte is one character of its own. Each character becomes one CP932
// character: ASCII as it is, a character CP932 holds as the code the pattern's own conversion
// gives it (Utf8ToCp932's, so a pattern typed in UTF-8 finds it: the yen sign too, as the byte
// CP932 keeps it in, the backslash's, where a typed one is taken as the character), and everything
// else (a character CP932 cannot hold, a byte that is no UTF-8) as Utf8Unmappable, 0x85 0x40: a
// code in a row CP932 leaves unassigned, so no CP932 text and no pattern converted from UTF-8 holds
// it, and only "." and negated classes match it. Line ends (LF, CR) pass as they are, so the
// decoded text has the same lines, numbered the same, as the file. A byte order mark at the very
// start is dropped. Tested in tests/utf8_input_test.cpp; fuzzed by fuzz/fuzz_utf8_decoder.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The code that stands for a character CP932 cannot hold.
inline constexpr unsigned char Utf8UnmappableLead = 0x85;
inline constexpr unsigned char Utf8UnmappableTrail = 0x40;

// The length of the character at the start of bytes: 2 to 4 for a well-formed sequence, 1 for
// ASCII and for a byte that starts no well-formed sequence, 0 when the bytes are a well-formed
// sequence's beginning cut off by their end (more bytes are needed to decide). bytes is not empty.
size_t Utf8CharLength(std::string_view bytes);

// The CP932 bytes of one well-formed character (code point above U+007F): 1 or 2 bytes, or the
// unmappable code. Appends to out.
void AppendCodePointAsCp932(std::string& out, uint32_t codePoint);

class TUtf8Decoder {
  public:
    TUtf8Decoder();

    // Decodes the next bytes of the file and appends the CP932 text to out. A sequence cut off at
    // the end of bytes waits for the next call; atEnd says no bytes follow, and then a pending
    // beginning becomes one unmappable code per byte.
    void Decode(std::string_view bytes, bool atEnd, std::string& out);

  private:
    void DecodeFrom(std::string_view bytes, bool atEnd, std::string& out, size_t& used);
    void EmitChar(const unsigned char* p, size_t length, std::string& out);

    const uint16_t* Codes;  // code point -> CP932 below U+10000 (0: none)
    uint64_t Seen = 0;      // bytes fed so far, for the byte order mark
    std::string Pending;    // the cut-off beginning of a sequence, at most three bytes
};

// Where the character that starts at decodedOffset of a decoded line starts in the line's UTF-8
// bytes (original), walking both lines character by character; decodedLine.size() maps to
// original.size(). For -o and colours on a UTF-8 file.
size_t Utf8OffsetOfDecoded(std::string_view original, std::string_view decodedLine,
                           size_t decodedOffset);
