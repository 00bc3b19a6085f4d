// The ASCII start of an input (see AsciiPrefix.h).
#include "grep/AsciiPrefix.h"

#include <cstring>

#include "grep/ByteScan.h"

size_t FindNonAscii(std::string_view bytes) {
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    // Eight bytes at a time: any high bit set.
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
        p += 8;
    }
    for (; p < end; ++p) {
        if (static_cast<unsigned char>(*p) >= 0x80) return static_cast<size_t>(p - bytes.data());
    }
    return std::string_view::npos;
}

size_t TAsciiPrefix::Pass(std::string_view bytes) {
    const size_t first = FindNonAscii(bytes);
    const std::string_view passed = bytes.substr(0, first);
    if (passed.empty()) return first;
    const char* begin = passed.data();
    const char* end = begin + passed.size();
    // An LF right after a CR passed before ends the same line.
    const char* from = LastWasCr && *begin == '\n' ? begin + 1 : begin;
    Ends += ByteScan::CountLineEnds(from, end);
    LastWasCr = end[-1] == '\r';
    const char* lastEnd = ByteScan::FindLastLineEnd(begin, end);
    if (lastEnd != nullptr) {
        Line.assign(lastEnd + 1, end);
    } else {
        Line.append(begin, end);
    }
    return first;
}
