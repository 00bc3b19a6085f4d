// The ASCII start of an input (see AsciiPrefix.h).
#include "grep/AsciiPrefix.h"

#include "grep/ByteScan.h"

// Turns the scan's end pointer into npos, so input that is all ASCII reports none.
size_t FindNonAscii(std::string_view bytes) {
    const char* const end = bytes.data() + bytes.size();
    const char* const at = ByteScan::FindNonAscii(bytes.data(), end);
    return at == end ? std::string_view::npos : static_cast<size_t>(at - bytes.data());
}

size_t TAsciiPrefix::Pass(std::string_view bytes) {
    if (bytes.empty()) return std::string_view::npos;
    const char* begin = bytes.data();
    const char* end = begin + bytes.size();
    // An LF right after a CR passed before ends the same line.
    const char* from = LastWasCr && *begin == '\n' ? begin + 1 : begin;
    // Starting past that LF keeps a CR LF split across two calls from counting as two line ends.
    const char* stop = ByteScan::FindNonAscii(from, end, Ends);
    // When nothing passed (the first byte is not ASCII), the CR flag and the line stay as they
    // were.
    if (stop > begin) {
        LastWasCr = stop[-1] == '\r';
        if (!KeepLine)
            return stop == end ? std::string_view::npos : static_cast<size_t>(stop - begin);
        // A line end among the passed bytes starts the line anew after it; without one, these
        // bytes extend the line from earlier calls.
        const char* lastEnd = ByteScan::FindLastLineEnd(begin, stop);
        if (lastEnd != nullptr) {
            Line.assign(lastEnd + 1, stop);
        } else {
            Line.append(begin, stop);
        }
    }
    return stop == end ? std::string_view::npos : static_cast<size_t>(stop - begin);
}
