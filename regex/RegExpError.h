// ERegExpParser: a syntax error of a pattern, with the 1-based byte index where it was found.
// Tested by regex_front_test and pattern_error_test.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Exceptions.h"

class ERegExpParser : public Exception {
  public:
    // The position is kept whole: a pattern longer than 65,535 bytes still reports the right place.
    ERegExpParser(const std::string& message, int32_t errorPos)
        : Exception(message), ErrorPos(errorPos), FaultPos(errorPos), TypedPos(errorPos) {}
    ERegExpParser(const std::string& message, int32_t errorPos, int32_t faultPos)
        : Exception(message), ErrorPos(errorPos), FaultPos(faultPos), TypedPos(faultPos) {}
    // Where the scanner stood: just past the token or character that was read last.
    int32_t ErrorPos;
    // The first byte of what is at fault (the pattern's length + 1: its end), in the text that
    // was compiled.
    int32_t FaultPos;
    // FaultPos carried back to the text as it was assigned, before the dictionary passes
    // rewrote it (the component sets it; equal to FaultPos when nothing was rewritten).
    int32_t TypedPos;
};

// Which compile limit of Limits.h a pattern crossed.
enum class TRegExpLimit { TreeNodes, TreeVisits, LeafSplitSteps, DfaStates, DfaBytes, DfaSteps };

// The limit's name and size for a person, e.g. "DFA states (250000)".
std::string DescribeLimit(TRegExpLimit limit);

// A pattern that is well formed but crosses one of the compile limits of Limits.h: too long
// ("正規表現が長すぎます") or too complex ("正規表現が複雑すぎます"). The position is where the
// limit was crossed, or the pattern's length + 1 when the pattern as a whole is too large.
class ERegExpTooLarge : public ERegExpParser {
  public:
    ERegExpTooLarge(const std::string& message, int32_t errorPos, TRegExpLimit limit)
        : ERegExpParser(message, errorPos), Limit(limit) {}
    TRegExpLimit Limit;
};
