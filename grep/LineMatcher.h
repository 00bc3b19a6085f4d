// TLineMatcher finds the matches inside one line with the compiled pattern, for the options that
// show or check them (-o, colour, -w): each match is leftmost-longest, and the next one starts
// where the last one ended (non-overlapping). The line is read as the line reader reads it:
// CP932 codes (a lead byte with the byte after it, fixed lead ranges), with an LF code before
// and after it, so "^" and "$" match as they do in the search; a span never covers those LFs.
// Where the reader reads otherwise the matcher does too: a line entered through a lead byte that
// took the line end before it starts with that lead's code instead of the LF, and a lead byte
// that ends the line takes the line end as its second byte (no LF after it; the record does not
// tell an LF from a CR there, so both are tried), as the search's attempts read them. An attempt
// still in progress (in a live state) after the last code - the LF after the line, for a pattern
// that reads line ends, or such a lead's code - would read on into the next line, which the record
// does not hold: it counts as a match up to the line's end (so the line shows whole rather than not
// at all). So every line the search selects has a match here (tested with every random pattern and
// file in tests/grep_fast_test.cpp).
//
// With WordsOnly (-w) a match counts only when it is bounded by non-word characters or the line's
// ends; from each start the longest such match is taken. Word characters: ASCII letters, digits
// and "_", full-width letters and digits, hiragana, katakana (full and half width, with the
// prolonged sound mark and the iteration marks) and kanji (JIS levels 1 and 2, the vendor
// extensions, and 々 〆 〇).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "grep/LineInfo.h"
#include "regex/Dfa.h"

class TLazyDfa;

struct TMatchSpan {
    size_t Begin;  // byte offsets in the line, Begin < End
    size_t End;
};

class TLineMatcher {
  public:
    // dfa may be shared with other threads: a lazily searched pattern's states are made in a
    // cache of this matcher's own.
    TLineMatcher(std::shared_ptr<const TRE_DFA> dfa, bool wordsOnly);
    ~TLineMatcher();

    // The non-empty matches of the line, in order (kept until the next call).
    const std::vector<TMatchSpan>& Spans(const RE_LineInfo_t& line);
    // Whether the line holds a match (with WordsOnly: a bounded one; an empty one counts too).
    bool HasMatch(const RE_LineInfo_t& line);
    // The same for a line that starts after a line end of its own.
    const std::vector<TMatchSpan>& Spans(std::string_view line);
    bool HasMatch(std::string_view line);

  private:
    void Decode(std::string_view line, uint8_t entryLead);
    // The end (a code index) of the longest acceptable match from code index start, or -1.
    long LongestFrom(size_t start);
    long LongestOnceFrom(size_t start);
    long LongestLazilyFrom(size_t start);
    bool BoundedAt(size_t start, size_t end) const;
    // Whether an attempt from the code index is this line's: the LF after the line starts the
    // next line's first attempt, which may read on but says nothing about this line.
    bool StartsInLine(size_t start) const { return start + 1 < Codes.size() || Codes.back() != 10; }

    std::shared_ptr<const TRE_DFA> Dfa;
    bool WordsOnly;
    std::unique_ptr<TLazyDfa> Lazy;              // with a lazily searched pattern
    const class TPatternFacts* Facts = nullptr;  // the grep's plan's: which states are live
    std::vector<uint16_t> Codes;                 // LF, the line's codes, LF
    uint8_t EndLead = 0;                         // the lead byte that ends the line, if one does
    // Byte offset of each code (the LFs: 0 and the line's size; the entry lead's code: 0), and
    // the line's size for the place past the last code.
    std::vector<size_t> Offsets;
    std::vector<TMatchSpan> Found;
};

// Whether the CP932 character code counts as a word character for -w.
bool IsWordCode(uint16_t code);
