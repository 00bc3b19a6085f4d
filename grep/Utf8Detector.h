// Tells a file saved as UTF-8 from the Shift_JIS (CP932) the converter and the grep read, before
// anything is converted. A file is taken for UTF-8 when it starts with the UTF-8 byte order mark,
// or when it is valid UTF-8 as a whole (no overlong forms, no surrogates, nothing above U+10FFFF,
// no sequence cut off at the end) and holds at least one three- or four-byte sequence.
//
// Why that is safe for Shift_JIS files: every kana and kanji takes three bytes in UTF-8, while a
// Shift_JIS file with any hiragana or common kanji is never valid UTF-8; half-width katakana in
// Shift_JIS can only form two-byte sequences by accident, so such a file stays Shift_JIS.
// Tested by conversion_run_test (Utf8DetectorTest).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TUtf8Detector {
  public:
    // Feeds the next bytes of the file.
    void Feed(std::string_view bytes);
    // True once no further bytes can change the answer (a mark was seen, or invalid UTF-8).
    bool Decided() const { return HasMark || Invalid; }
    // The answer for the bytes fed so far taken as the whole file.
    bool IsUtf8() const;
    // The answer for the bytes fed so far taken as the file's beginning: a sequence cut off at
    // their end does not count against it.
    bool IsUtf8Beginning() const { return HasMark || (!Invalid && HasLongSequence); }

  private:
    uint64_t Seen = 0;        // bytes fed so far
    unsigned char Head[3]{};  // the first three bytes, for the mark
    bool HasMark = false;
    bool Invalid = false;
    bool HasLongSequence = false;  // a three- or four-byte sequence was seen
    int Pending = 0;               // continuation bytes still expected
    unsigned char Low = 0x80;      // range of the next continuation byte
    unsigned char High = 0xBF;
};

// Reads the file from its start until the answer is certain (usually within the first line of
// Japanese text). Raises EFileNotFound when the file cannot be opened and EInOutError when it
// cannot be read, with the errno value.
bool FileLooksUtf8(const std::string& fileName);
