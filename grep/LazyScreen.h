// The lazily searched grep's shortcut past lines that cannot match. GrepLazy starts an attempt
// at every character, as the reference routines do, and an attempt may walk far; so the first
// attempt of a line (once attempts are seen to walk far) also runs the pattern's line screen
// (TLazyDfa::LineScreen: all attempts that start after it, at once) over the rest of the line. When
// the screen has not accepted by the line end, no later attempt of the line can match (the screen
// exists only for patterns whose attempts end at a line end), and the grep skips them: each line
// costs one pass of the screen besides the attempts it cannot skip.
//
// Where the main cursor reads a character that the look-ahead cursor may read differently (a
// lead byte before a line end, see LineReplay.h), the screen's pass says nothing about the
// attempts from there on, so skipping stops at such a character as at a line end.
// Tested in tests/grep_fast_test.cpp (BigAutomataAreSearchedLazily, the random differential).
#pragma once

#include <cstdint>

class TLazyDfa;
class TTxtFile;

// A code that the main cursor may read where the look-ahead cursor reads something else: a
// lead byte read alone, or a lead byte with a CR or LF as its second byte.
bool ReadsApart(uint16_t code);

// The attempt that starts with the code c just read by the main cursor, walked as GrepLazy
// walks it (true: it matched), together with the screen over the rest of the line; skip is set
// when no attempt that starts after c in this line can match.
bool ScreenedAttempt(TLazyDfa& lazy, TLazyDfa& screen, TTxtFile& reader, uint16_t c, bool& skip);
