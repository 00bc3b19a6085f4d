// Replays the grep exactly as the line reader and the search routines do it, over a few lines
// held in memory: the fast search hands over the lines where a lead byte takes a line end as
// its second byte. There the two cursors read differently (the main cursor folds the CR of a
// line end first, the look-ahead cursor reads a CR after a lead byte as the code's second
// byte), an attempt reads on into the next line, and an attempt that starts at such a lead
// belongs to the next line - rules the byte automaton does not model, so this code follows
// the reader step by step instead: the main cursor with its CR folding and line counting, the
// look-ahead cursor, ReadLine, and an attempt at every character.
//
// The lines must start right after a line end that the main cursor reads as a character of
// its own (the file's start, a line that does not end in a lead byte, or a reported line), and
// end just past the line end of a line that does not end in a lead byte, or at the end of the
// file (with the LF that the reader adds when the file's last byte is not an LF). With a
// line-local pattern no attempt reads past that line end, so the lines decide alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "grep/PatternFacts.h"

// Calls report(line, text) for each line that the grep reports, in order: line counts from 0
// for the first line given; text is the reader's line text (a NUL reads as a blank, no line
// end). report may raise; the replay then ends.
void ReplayLines(const TPatternFacts& facts, const char* begin, const char* end,
                 const std::function<void(int32_t line, const std::string& text)>& report);
