// TLineSearcher runs the grep over one opened input in one pass and tells a sink which lines are
// selected and which are shown around them. It owns what lies between the grep's reports and the
// output: inversion (-v), the lines before and after a selected one (-B, -A), the most lines to
// select (-m), a check of each matching line (-w), and what becomes of a binary input. The grep
// reports the matching lines; when the other lines are needed the grep hands them over in order
// from the same reader (every one for inversion, for context those around the matching lines,
// perhaps with gaps between), so every line is read once and memory stays at the longest line
// plus the context lines kept - or, when the sink shows no lines (-c, -l, -L, -q, a binary
// input's notice), at a few blocks however long the lines are. A line of a decoded input reaches
// the sink with its own bytes (RE_LineInfo_t::Original): the sink never goes back to the input
// for them.
// Tested in tests/grep_fast_test.cpp (LineSearcherAgreesWithTheModel, ContextAcrossWindowEnds).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string_view>

#include "grep/LineSink.h"

class TGrep;
class TSearchInput;

struct TLineSearchOptions {
    bool Invert = false;
    uint64_t MaxCount = UINT64_MAX;  // the most lines to select (-m); 0 reads nothing
    size_t Before = 0;
    size_t After = 0;
    // Context was asked for, even of 0 lines (-A0): groups that do not follow each other are
    // told apart (ContextBreak), as grep does.
    bool ContextGiven = false;
    // What a binary input gets: searched and said to be binary, searched as text, or taken as
    // holding no selected line without being searched.
    enum class TBinary { Binary, Text, WithoutMatch } BinaryInputs = TBinary::Binary;
    // When set, a line the grep reports counts as matching only if this agrees (-w).
    std::function<bool(const RE_LineInfo_t& line)> Confirm;
    // When the sink shows no lines (and nothing confirms them), a line longer than this is
    // searched as it arrives instead of held whole (TGrep::LinesCutAfter).
    size_t LongLine = 4 * 102400;
};

class TLineSearcher {
  public:
    // grep holds the pattern and outlives the searcher; its handlers are set during Search.
    TLineSearcher(TGrep& grep, TLineSearchOptions options);

    // Searches the input into the sink. Raises the input's read errors and EGrepCancel; what was
    // told to the sink before stays told. Finish is called unless an exception leaves.
    void Search(TSearchInput& input, TLineSink& sink);

  private:
    void OnLine(const RE_LineInfo_t& line, bool matches);
    // The line with its own bytes when the input is decoded (in a buffer reused line by line).
    const RE_LineInfo_t& WithOwnBytes(const RE_LineInfo_t& line);
    void Select(const RE_LineInfo_t& line);
    void Skip(const RE_LineInfo_t& line);
    // Passes on the sink's answer; false stops the grep (a return value, nothing thrown).
    bool Go(bool goOn);

    TGrep& Grep;
    const TLineSearchOptions Options;
    TLineSink* Sink = nullptr;
    const TSearchInput* Input = nullptr;  // during Search
    RE_LineInfo_t OwnBytesLine;
    bool Stopped = false;  // the sink or the most lines to select ended the search
    uint64_t Selected = 0;
    int64_t LastShown = 0;           // the number of the last line told to the sink, 0 before any
    size_t AfterLeft = 0;            // context lines still to show after the last selected one
    std::deque<RE_LineInfo_t> Kept;  // the lines before, for -B
};
