// Searching a line too long to hold, piece by piece as its bytes arrive: the byte automaton's
// state is carried from one piece to the next (ScanLongLine), and the one rule the automaton
// leaves to the replay - a lead byte that takes the line end as its second byte - is settled
// from the attempts still in progress before that lead (AttemptsMatchAcross). The fast search
// uses both when its caller looks at no line's text (a count, a list, a binary file's notice),
// so that a line of a gigabyte takes the memory of a block or two.
// Tested in tests/grep_fast_test.cpp (LongLinesAreSearchedAsTheyArrive).
#pragma once

#include <cstdint>
#include <vector>

#include "grep/ByteDfa.h"
#include "grep/PatternFacts.h"

struct TLongScanEnd {
    enum { Open, Match, Odd } Kind;
    // Match: the byte at which the line being read holds a match (at a line end byte, the line
    // that it ends); Odd: a line end that the lead byte before it takes as its second byte.
    const char* Where;
    // Odd: the attempts in progress before the lead byte (states of the pattern).
    std::vector<int> Attempts;
};

// Runs the automaton from state over [p, end), a piece of one line: p is where the last piece
// ended (or the line's start, with the automaton's LineStart). The piece may end anywhere, also
// between a lead byte and its second byte: state then holds the waiting lead. Stops at the first
// Match or Odd (state is then of no further use); otherwise state is the one at end.
TLongScanEnd ScanLongLine(TByteDfa& dfa, int32_t& state, const char* p, const char* end);

enum class TAcross { Match, NoMatch, RanOut };

// The attempts (states of the pattern) in progress before a lead byte that takes the line end
// at lineEnd as its second byte read on as the look-ahead cursor reads: that code (the lead and
// the raw line end byte), then the next line's characters (a CR LF reads as one LF, a NUL as a
// blank, a lead takes the byte after it whatever it is). Match when one of them gets to an
// accepting state - the line of the lead then holds a match - NoMatch when all have ended
// (past the end of the file they end), RanOut when [lineEnd, end) ended first.
TAcross AttemptsMatchAcross(const TPatternFacts& facts, const std::vector<int>& attempts,
                            unsigned char lead, const char* lineEnd, const char* end,
                            bool atFileEnd);
