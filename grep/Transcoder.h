// The other Japanese encodings a file may be in - UTF-16 (Notepad's "Unicode"), EUC-JP and
// ISO-2022-JP - turned into UTF-8 block by block, so that the search reads them as it reads a
// UTF-8 file (Utf8Source.h: decoded to CP932, each line printed as its text). Line ends stay
// where they are, so lines are numbered as in the file. Characters go through CP932's table:
// a JIS X 0208 character becomes the CP932 code of the same row and cell, then its UTF-8; a
// JIS X 0212 character (EUC-JP's three-byte form) and any byte sequence that breaks the
// encoding's rules become U+FFFD, which only "." and negated classes match. Also the tests of
// which encoding a sample is in (EUC-JP and ISO-2022-JP have no byte order mark).
// Tested in tests/encodings_test.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

enum class TTextEncoding : uint8_t { Utf16Le, Utf16Be, EucJp, Iso2022Jp };

// The encoding's name as --encoding takes it ("utf-16le", "euc-jp", ...).
const char* EncodingName(TTextEncoding encoding);

class TTranscoder {
  public:
    explicit TTranscoder(TTextEncoding encoding) : Encoding(encoding) {}

    // Appends the UTF-8 of the next bytes to out. Bytes of a character cut off at the end wait
    // for the next call; atEnd says none follow (they then become U+FFFD). A UTF-16 byte order
    // mark at the very start is dropped.
    void Convert(std::string_view bytes, bool atEnd, std::string& out);

    // For -b: from now on the offset of every line's start is noted as its line end goes by.
    // The bytes given from now on start at offset `next`, in line lineNo, which starts at
    // lineStart (a transcoder that takes over inside a file).
    void NoteLineStarts(uint64_t lineNo, uint64_t lineStart, uint64_t next);
    // The offset of line lineNo's first byte; nullopt for a line not noted (or forgotten).
    std::optional<uint64_t> LineStart(uint64_t lineNo) const;
    void ForgetLinesBefore(uint64_t lineNo);
    // How many bytes of sourceLine, a line's bytes in the encoding from its start, come before
    // the character that begins at utf8Offset in the line's UTF-8 (the text Convert makes of
    // them): the line is converted again, a byte at a time. firstLine: the file's first line,
    // where a UTF-16 byte order mark is dropped.
    static size_t SourceOffset(TTextEncoding encoding, std::string_view sourceLine,
                               size_t utf8Offset, bool firstLine);

  private:
    void LineEndAt(size_t index, bool cr);
    void ConvertUtf16(std::string_view bytes, bool atEnd, std::string& out);
    void ConvertEucJp(std::string_view bytes, bool atEnd, std::string& out);
    void ConvertIso2022Jp(std::string_view bytes, bool atEnd, std::string& out);

    const TTextEncoding Encoding;
    std::string Pending;  // the start of a character cut off by the last block
    bool Started = false;
    // ISO-2022-JP: what the bytes 0x21..0x7E stand for since the last escape sequence.
    enum class TIsoSet : uint8_t { Ascii, Jis0208, HalfWidthKana } Set = TIsoSet::Ascii;
    // NoteLineStarts: the offsets of the lines from FirstNoted on, the offset of the bytes
    // given to the running Convert, and the end of the last CR (an LF right there ends no
    // line of its own).
    bool Noting = false;
    std::deque<uint64_t> Starts;
    uint64_t FirstNoted = 1;
    uint64_t Base = 0;
    uint64_t Given = 0;
    uint64_t CrEnd = UINT64_MAX;
};

// Whether the bytes start with a UTF-16 byte order mark (little-endian FF FE, big-endian FE FF).
bool StartsWithUtf16Mark(std::string_view bytes, TTextEncoding& encoding);
// Whether the bytes (from the first non-ASCII one on) are EUC-JP rather than CP932: every
// non-ASCII byte belongs to a well-formed EUC-JP character (a character cut off at the end
// counting as well-formed) and there is at least one hiragana or katakana among them. CP932
// text breaks EUC-JP's rules at its first hiragana or kanji of the first level (lead bytes
// 0x82, 0x88..0x9F), and text of half-width katakana alone holds no kana row.
bool LooksEucJp(std::string_view bytes);
// Whether the bytes hold ISO-2022-JP: an escape sequence that switches to JIS X 0208
// (ESC $ @, ESC $ B) and no byte above 0x7F.
bool LooksIso2022Jp(std::string_view bytes);
