// ERegExpParser: a syntax error of a pattern, with the 1-based byte index where it was found.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exceptions.h"

class ERegExpParser : public Exception {
  public:
    // The position is kept whole: a pattern longer than 65,535 bytes still reports the right place.
    ERegExpParser(const std::string& message, int32_t errorPos)
        : Exception(message), ErrorPos(errorPos) {}
    int32_t ErrorPos;
};
