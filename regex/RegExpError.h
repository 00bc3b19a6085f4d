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

// A pattern that is well formed but crosses one of the compile limits of Limits.h: too long
// ("正規表現が長すぎます") or too complex ("正規表現が複雑すぎます"). The position is where the
// limit was crossed, or the pattern's length + 1 when the pattern as a whole is too large.
class ERegExpTooLarge : public ERegExpParser {
  public:
    using ERegExpParser::ERegExpParser;
};
