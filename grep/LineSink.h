// What a line search tells the one who asked for it, line by line in file order: the selected
// lines, the context lines around them, the breaks between context groups, that the input is
// binary. Every call but Finish returns whether the search should go on; false ends the search
// of this input at once (as -q, -l or a printer that has said all it will say do), and Finish
// is still called.
// Tested in tests/grep_fast_test.cpp (LineSearcherAgreesWithTheModel).
#pragma once

#include <cstdint>

#include "grep/LineInfo.h"

class TLineSink {
  public:
    enum class TContext { Before, After };

    virtual ~TLineSink() = default;

    // The input's search starts.
    virtual bool Begin() = 0;
    // The input is binary (its first block says so): told once, before its first line.
    virtual bool BinaryData() = 0;
    // A selected line (one that holds a match, or with -v one that holds none).
    virtual bool Matched(const RE_LineInfo_t& line) = 0;
    // A line shown for context before or after a selected one.
    virtual bool Context(const RE_LineInfo_t& line, TContext where) = 0;
    // The next line shown does not follow the last one shown (or is the first of the input).
    virtual bool ContextBreak() = 0;
    // Whether the lines told from now on are looked into (printed, matched again): a sink that
    // only counts them or says that the input matches answers false, and a line too long for
    // the search's window then comes with only its first bytes, never held whole.
    virtual bool ShowsLines() const { return true; }
    // The search of the input has ended: selected lines in all.
    virtual void Finish(uint64_t selected) = 0;
};
