// How large a pattern may grow at each stage of compiling. A pattern a person types stays far
// below every limit (a 60,000-character literal or 10,000 words joined by "|" use a few percent
// of each); machine-made or hostile patterns that would take minutes or gigabytes are refused
// with ERegExpTooLarge instead, within a second or two. Each stage keeps its own promise:
//  - the parser holds at most MaxTreeNodes nodes, and refuses a tree whose walk (shared
//    subtrees counted at every place, as the NFA construction and the tree dump walk them)
//    would visit more than MaxTreeVisits nodes, so nothing after it can grow without bound;
//  - making the leaves disjoint may compare at most MaxLeafSplitSteps pairs;
//  - the DFA may have at most MaxDfaStates states, hold at most MaxDfaBytes in its tables
//    (states, their NFA sets, transitions) and spend at most MaxDfaSteps steps of set work.
// Tested by regex_limits_test.
#pragma once

#include <cstddef>
#include <cstdint>

namespace relimits {

inline constexpr size_t MaxTreeNodes = 2'000'000;
inline constexpr uint64_t MaxTreeVisits = 4'000'000;
inline constexpr uint64_t MaxLeafSplitSteps = 100'000'000;
inline constexpr size_t MaxDfaStates = 250'000;
inline constexpr size_t MaxDfaBytes = size_t{256} << 20;
inline constexpr uint64_t MaxDfaSteps = 100'000'000;

}  // namespace relimits
