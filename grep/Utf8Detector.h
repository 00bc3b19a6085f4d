// Tells a file saved as UTF-8 from the Shift_JIS (CP932) the converter and the grep read; the
// conversion feeds it the bytes its search reads (ConversionRun.cpp), so that one read decides. A
// file is taken for UTF-8 when
//   - it starts with the UTF-8 byte order mark, or
//   - it is valid UTF-8 as a whole (no overlong forms, no surrogates, nothing above U+10FFFF, no
//     sequence cut off at the end) and holds at least one three- or four-byte sequence, or
//   - it is UTF-8 but for a few bytes: at least MinLongSequences valid three- or four-byte
//     sequences, and at least LongSequencesPerInvalid of them for every invalid byte. A file
//     saved as UTF-8 and then touched by something that wrote one Shift_JIS character, or cut a
//     character in two, is still UTF-8 for the user.
// The counts cover the file up to its InvalidBytesRead-th invalid byte (or its end): a Shift_JIS
// file reaches that within a few kilobytes of Japanese text.
//
// Why that is safe for Shift_JIS files: every kana and kanji takes three bytes in UTF-8, while a
// Shift_JIS file with any hiragana or common kanji is never valid UTF-8. Shift_JIS prose forms a
// valid three-byte sequence by accident now and then (a kanji's lead byte E0..EA, its trail byte
// and the next character's lead byte 81..9F), but far less than once per invalid byte: three
// megabytes of Japanese prose (bench/make_prose) give about one per fifty invalid bytes, while the
// rule asks sixteen per invalid byte. Half-width katakana can only form two-byte sequences, which
// count for nothing. Tested by utf8_detector_test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class TUtf8Detector {
  public:
    static constexpr uint64_t MinLongSequences = 64;
    static constexpr uint64_t LongSequencesPerInvalid = 16;
    static constexpr uint64_t InvalidBytesRead = 1024;

    // Feeds the next bytes of the file.
    void Feed(std::string_view bytes);
    // True once no further bytes can change the answer (a mark was seen, or enough invalid
    // bytes to decide).
    bool Decided() const { return HasMark || InvalidCount >= InvalidBytesRead; }
    // The answer for the bytes fed so far taken as the whole file.
    bool IsUtf8() const;
    // True when UTF-8 only by the rule of a few invalid bytes.
    bool IsNearlyUtf8() const { return IsUtf8() && !HasMark && Invalids() > 0; }
    // The line (1 for the first) of the first invalid byte, or 0 when there is none.
    int64_t FirstInvalidLine() const { return InvalidLine; }
    uint64_t LongSequences() const { return LongCount; }
    // Invalid bytes, a sequence cut off at the end included.
    uint64_t Invalids() const { return InvalidCount + (Pending > 0 ? 1 : 0); }
    // The answer for the bytes fed so far taken as the file's beginning: a sequence cut off at
    // their end does not count against it, and one invalid byte is enough to say no. Any valid
    // multi-byte sequence counts for it, a two-byte one (é, ©, µ) too: half-width katakana in
    // CP932 break UTF-8's rules within a few characters (a byte A1..BF alone, a C2..DF byte
    // followed by ASCII), tests/utf8_input_test.cpp shows the samples.
    bool IsUtf8Beginning() const {
        return HasMark || (InvalidCount == 0 && (LongCount > 0 || TwoByteCount > 0));
    }
    // No byte has decided yet: nothing invalid, no whole multi-byte sequence, and the bytes end
    // inside one (a read cut it): the next bytes must be read before anything is said.
    bool WaitsForCutSequence() const {
        return !HasMark && InvalidCount == 0 && LongCount == 0 && TwoByteCount == 0 && Pending > 0;
    }

  private:
    void NoteInvalid(std::string_view bytes, size_t at);

    uint64_t Seen = 0;        // bytes fed so far
    unsigned char Head[3]{};  // the first three bytes, for the mark
    bool HasMark = false;
    uint64_t LongCount = 0;     // valid three- and four-byte sequences
    uint64_t TwoByteCount = 0;  // valid two-byte sequences
    uint64_t InvalidCount = 0;  // bytes that belong to no valid sequence
    int64_t LinesBefore = 0;    // line ends fed before the current bytes, until the first invalid
    int64_t InvalidLine = 0;
    int Pending = 0;           // continuation bytes still expected
    int Length = 0;            // the length of the sequence under way
    unsigned char Low = 0x80;  // range of the next continuation byte
    unsigned char High = 0xBF;
};
