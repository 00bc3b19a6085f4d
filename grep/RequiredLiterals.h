// Literals that every match of a pattern must contain, read off its DFA, for the fast search's
// prefilter: a line that holds none of them cannot be reported, so the search looks for them
// with a vector compare and runs the automaton only on the lines where one turns up.
//
// The technique: on the graph of the attempts (from the initial state to the first accepting
// state), Suffix(v) is the longest code string that every path to state v ends with - a data
// flow over the graph where joining paths keeps their common suffix and a range of codes breaks
// the string. A state d that every path to acceptance passes (a dominator of acceptance) is
// entered only over its incoming edges, so every match contains Suffix(u) + c for one incoming
// edge u -c-> d: a set of alternatives. Acceptance itself gives the set of its states' suffixes.
//
// Codes become bytes only where the raw file holds exactly those bytes: no line end, no blank
// (a NUL of the file reads as one), no code that a file cannot spell. A longer string is cut
// there and the best piece kept. Tested through the fast search in tests/grep_fast_test.cpp.
#pragma once

#include <string>
#include <vector>

#include "grep/PatternFacts.h"

// Each set: a match contains at least one of its byte strings. Sets whose strings could not be
// spelled in raw bytes are left out; no set at all when the graph is too large to analyse.
std::vector<std::vector<std::string>> RequiredLiteralSets(const TPatternFacts& facts);

// The raw CP932 bytes a code stands for in a file, when a file holding the code at a character
// start always holds exactly those bytes there; else empty.
std::string RawSpelling(uint16_t code);
