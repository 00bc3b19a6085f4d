// The start offsets of a stream's recent lines; see LineOffsets.h.
#include "grep/LineOffsets.h"

#include <algorithm>

#include "grep/ByteScan.h"

// Records where each line that begins in this read starts, counting from the stream's first byte;
// a CR as the read's last byte sets AfterCr so the next read can fold its LF.
void TLineOffsets::Pass(std::string_view bytes) {
    if (bytes.empty()) return;
    LargestRead = std::max(LargestRead, bytes.size());
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* p = begin;
    // Example: a read ending "ab\r" records a start just past the CR; if the next read opens with
    // LF, that start moves one byte on.
    if (AfterCr && p < end && *p == '\n') {
        ++p;  // the LF of a CR LF cut by the reads: the line starts after it
        Starts.back() += 1;
    }
    AfterCr = false;
    while (p < end) {
        const char* lineEnd = ByteScan::FindLineEnd(p, end);
        if (lineEnd == end) break;
        p = lineEnd + 1;
        if (*lineEnd == '\r') {
            if (p < end && *p == '\n') {
                ++p;
            } else if (p == end) {
                AfterCr = true;
            }
        }
        Starts.push_back(Passed + static_cast<uint64_t>(p - begin));
    }
    Passed += bytes.size();
    Trim();
}

void TLineOffsets::Trim() {
    const uint64_t retain = RetainFactor * LargestRead;
    // Example: LargestRead 100 and Passed 1000 give floor 600.
    const uint64_t floor = Passed > retain ? Passed - retain : 0;
    size_t drop = 0;
    while (drop + 1 + KeepLines < Starts.size() && Starts[drop + 1] <= floor) ++drop;
    // A line is dropped only when the next one starts at or below floor, and at least KeepLines +
    // 1 starts stay.
    Starts.erase(Starts.begin(), Starts.begin() + static_cast<std::ptrdiff_t>(drop));
    FirstLineNo += drop;
}

std::optional<uint64_t> TLineOffsets::Of(int64_t lineNo) const {
    // Lines before FirstLineNo were trimmed; an index past Starts is a line not yet begun.
    if (lineNo < 1 || static_cast<uint64_t>(lineNo) < FirstLineNo) return std::nullopt;
    const auto index = static_cast<uint64_t>(lineNo) - FirstLineNo;
    if (index >= Starts.size()) return std::nullopt;
    return Starts[static_cast<size_t>(index)];
}
