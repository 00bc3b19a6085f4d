// Replays the grep exactly as the line reader and the search routines do it, over lines held in
// memory: the fast search hands over the lines where a lead byte takes a line end as its second
// byte. There the two cursors read differently (the main cursor folds the CR of a line end
// first, the look-ahead cursor reads a CR after a lead byte as the code's second byte), an
// attempt reads on into the next line, and the attempt that starts at such a lead belongs to the
// next line - rules the byte automaton does not model, so this code follows the reader step by
// step instead: the main cursor with its CR folding and line counting, the look-ahead cursor,
// ReadLine, and an attempt at every character.
//
// The replay starts at a line start that the main cursor enters through a line end read as a
// character of its own ("LF entry"), or at a lead byte that takes the line end after it ("lead
// entry": the main cursor's next character is that lead with the line end). It goes on until
// the main cursor again stands on a line end that it reads as a character of its own: from
// there the next line is searched as usual. With a line-local pattern no attempt reads past
// such a line end. Tested through the fast search in tests/grep_fast_test.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "grep/PatternFacts.h"

struct TReplayEnd {
    // Where the search goes on: just past the line end the main cursor stands on (an LF entry);
    // or, when the bytes ran out first, where this replay must be taken up again once more
    // bytes have come (at the end of the file: end).
    const char* Resume;
    bool LeadEntry;  // Resume is a lead byte that takes the line end after it
    bool RanOut;     // the bytes ran out before the main cursor reached such a line end
};

// Replays from begin (a line start, or with leadEntry the lead byte) over [begin, end), which
// ends with a line end; atFileEnd when the file ends there. Calls report(line, text, entryLead)
// for each line the grep reports, in order: line counts from 0 for the line entered first; text
// is the reader's line text (a NUL reads as a blank, no line end); entryLead the lead byte that
// took the line end before the line (RE_LineInfo_t::EntryLead). report may raise; the replay
// ends.
TReplayEnd ReplayLines(
    const TPatternFacts& facts, const char* begin, const char* end, bool leadEntry, bool atFileEnd,
    const std::function<void(int64_t line, const std::string& text, uint8_t entryLead)>& report);
