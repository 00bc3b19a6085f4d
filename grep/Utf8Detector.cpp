// UTF-8 detection by the well-formed byte sequences of Unicode (table 3-7 of the standard).
#include "grep/Utf8Detector.h"

#include <algorithm>
#include <cstring>

void TUtf8Detector::NoteInvalid(std::string_view bytes, size_t at) {
    if (InvalidCount++ == 0)
        InvalidLine = LinesBefore + std::count(bytes.begin(), bytes.begin() + at, '\n') + 1;
}

void TUtf8Detector::Feed(std::string_view bytes) {
    bool beforeFirstInvalid = InvalidCount == 0;
    for (size_t i = 0; i < bytes.size() && !Decided(); ++i) {
        // ASCII runs, eight bytes at a time.
        if (Pending == 0 && Seen >= 3) {
            size_t start = i;
            uint64_t word;
            while (i + 8 <= bytes.size() &&
                   (std::memcpy(&word, bytes.data() + i, 8), (word & 0x8080808080808080ull) == 0))
                i += 8;
            Seen += i - start;
            if (i == bytes.size()) break;
        }
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (Seen < 3) {
            Head[Seen] = b;
            if (Seen == 2 && Head[0] == 0xEF && Head[1] == 0xBB && Head[2] == 0xBF) HasMark = true;
        }
        ++Seen;
        if (Pending > 0) {
            if (b >= Low && b <= High) {
                Low = 0x80;
                High = 0xBF;
                if (--Pending == 0) ++(Length >= 3 ? LongCount : TwoByteCount);
                continue;
            }
            // The sequence breaks off: it is one invalid byte, and b starts afresh.
            NoteInvalid(bytes, i);
            Pending = 0;
            Low = 0x80;
            High = 0xBF;
        }
        if (b < 0x80) continue;
        // The lead byte fixes the length and the range of the first continuation byte.
        if (b >= 0xC2 && b <= 0xDF) {
            Pending = 1;
        } else if (b >= 0xE0 && b <= 0xEF) {
            Pending = 2;
            if (b == 0xE0) Low = 0xA0;   // no overlong forms
            if (b == 0xED) High = 0x9F;  // no surrogates
        } else if (b >= 0xF0 && b <= 0xF4) {
            Pending = 3;
            if (b == 0xF0) Low = 0x90;
            if (b == 0xF4) High = 0x8F;  // nothing above U+10FFFF
        } else {
            NoteInvalid(bytes, i);
            continue;
        }
        Length = Pending + 1;
    }
    if (beforeFirstInvalid && InvalidCount == 0)
        LinesBefore += std::count(bytes.begin(), bytes.end(), '\n');
}

bool TUtf8Detector::IsUtf8() const {
    if (HasMark) return true;
    uint64_t invalid = Invalids();
    if (invalid == 0) return LongCount > 0;
    return LongCount >= MinLongSequences && LongCount >= LongSequencesPerInvalid * invalid;
}
