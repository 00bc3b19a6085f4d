// The record the line reader fills and the grep passes with each matching line.
// The entry lead is tested in tests/grep_fast_test.cpp (the random differential's matcher check).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct RE_LineInfo_t {
    std::string Line;  // the line's text without its line end; holds no CR, LF or NUL byte
    int64_t LineNo =
        0;  // 1 for the file's first line (64 bits: a stream may hold more lines than 2^31)
    // The lead byte that took the line end before this line as its second byte, 0 when the
    // line starts after a line end of its own. With a lead, the line's first attempt starts at
    // the code (lead << 8 | LF), not at the LF: what shows the matches inside the line
    // (LineMatcher.h) starts there too, so that it finds what made the line match.
    uint8_t EntryLead = 0;
    // A line of an input decoded on the way (UTF-8, EUC-JP): its bytes as they are in the input,
    // which a printer shows, mapping what it found in Line onto them. Empty for an input read as
    // it is: Line is then the input's own bytes. Filled by the line searcher (LineSearcher.h).
    std::string Original;
};

// Which of the lines a search does not report its caller wants handed over: every one
// (inversion), or for context only those up to Before lines before a reported line and up to
// After lines after one. A search may hand over more than asked for, never fewer, and always
// in file order.
struct TOtherLines {
    size_t Before = SIZE_MAX;
    size_t After = SIZE_MAX;
    bool Every() const { return Before == SIZE_MAX && After == SIZE_MAX; }
};
