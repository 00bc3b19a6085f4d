// The named character classes of grep's syntax ([[:alpha:]] and the others, \w and \s) as
// ranges of CP932 codes, with the meaning a Japanese text asks for: [[:digit:]] is the ASCII
// digits (what a number in a program or a date is written with), [[:alpha:]] the letters of
// every script (Latin, full-width Latin, Greek, Cyrillic, kana and kanji, with the iteration
// marks and the prolonged sound mark), \w the word characters of -w. Covered by
// tests/regex_syntax_test.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TCodeRange {
    uint16_t Low, High;
};

// The ranges of the class named ("alpha", "digit", ...), in ascending order; false when the
// name is none of grep's twelve.
bool NamedClassRanges(const std::string& name, std::vector<TCodeRange>& ranges);
// \w: the word characters of -w (ASCII letters, digits and "_", full-width Latin letters and
// digits, kana, kanji; not the Greek and Cyrillic letters).
const std::vector<TCodeRange>& WordCharRanges();
// \s: ASCII blanks (space, tab, line ends, form feed, vertical tab) and the ideographic space.
const std::vector<TCodeRange>& SpaceCharRanges();
