// The record the line reader fills and the grep passes with each matching line.
#pragma once

#include <cstdint>
#include <string>

struct RE_LineInfo_t {
    std::string Line;  // the line's text without its line end; holds no CR, LF or NUL byte
    int64_t LineNo =
        0;  // 1 for the file's first line (64 bits: a stream may hold more lines than 2^31)
};
