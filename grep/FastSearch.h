// The grep's fast search: the same lines, numbers and texts as the line reader with the
// search routines (TTxtFile, GrepLiteral, GrepAutomaton), found block by block in the raw bytes.
//
// The input is read in blocks through TSearchInput (opened by the caller, or by name as the line
// reader opens it); the data ends when a block read returns no byte. A window holds whole lines (a
// line that runs on into the next block waits for it; a CR at the end of a block waits for the byte
// after it), and the search runs over the window's bytes as they are: line ends are LF, CR LF and a
// lone CR, a NUL reads as a blank, and the file reads as if it ended with an LF. How a window is
// searched depends on the plan (SearchPlan.h): literals first or the byte automaton throughout. The
// few lines that end in a lead byte, which the byte automaton does not model, are replayed by
// LineReplay. Line numbers are counted only up to each reported line - unless the caller asks
// for the other lines too: then they are handed over while the window still holds them, so both
// kinds arrive in file order from one reader. For inversion every line is counted and handed
// over in turn; for context only the few lines around the reported ones are (the last lines
// before a reported line, found by looking back from it, and the lines after it), and the
// lines between are counted in bulk as without context. The last lines before a window's end are
// handed over too: a line reported early in the next window may need them.
//
// A caller that looks at no line's text (a count, a list, a binary file's notice) may have lines
// longer than a limit searched as their bytes arrive instead (StreamLinesLongerThan): once a line
// has grown past the limit without its end, its bytes go through the byte automaton piece by
// piece with the automaton's state kept between pieces (LongLineScan.h), and the search holds
// only the line's first bytes, which it is reported or handed over with.
//
// The caller's cancel flag is checked and pending messages are let through after every block
// read and before every reported line, as the line reader does. Tested against the reference
// routines in tests/grep_fast_test.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grep/LineInfo.h"
#include "grep/SearchPlan.h"

class TSearchInput;

class TFastSearch {
  public:
    // plan must not use the Reference strategy; automaton is the searcher's own copy of the
    // plan's automaton seed (null when the plan has none), which grows as it is searched with.
    // plan, automaton and cancelFlag must outlive the search. blockSize: the bytes asked for by
    // one read.
    // stopFlag: set by a handler that has seen enough; no handler is called after that, and
    // the search returns once the window in hand is done.
    TFastSearch(const TSearchPlan& plan, TByteDfa* automaton, const bool& cancelFlag,
                const bool& stopFlag, size_t blockSize);
    TFastSearch(const TFastSearch&) = delete;
    TFastSearch& operator=(const TFastSearch&) = delete;

    using TLineHandler = std::function<void(const RE_LineInfo_t&)>;

    // Searches the input and calls report for every reported line, in order. With other, the
    // lines that are not reported and that wanted asks for (perhaps a few more) are handed to
    // other, in file order among the reports, while they are still in the window. Raises
    // EGrepCancel, the input's read errors and whatever the handlers raise; the end of the data
    // (an empty input too) is a normal return, and so is a handler's stop (stopFlag).
    void Run(TSearchInput& input, const TLineHandler& report, const TLineHandler* other = nullptr,
             TOtherLines wanted = {});
    // Opens the file by name (EFileNotFound when it cannot be) and searches it.
    void Run(const std::string& fileName, const TLineHandler& report);

    // Bytes of the file read so far.
    uint64_t BytesRead() const { return TotalRead; }

    // From now on a line that grows past longLine bytes without its end is searched as its
    // bytes arrive and never held whole (with a line-local pattern; lines that end in a lead
    // byte followed by another long line are still held). It is reported or handed over with
    // only its first longLine bytes (at least one block's): for a caller that never looks at
    // a line's text. SIZE_MAX, the default, holds every line whole.
    void StreamLinesLongerThan(size_t longLine) { LongLine = longLine; }

  private:
    struct TEvent {
        enum { None, Match, Odd } Kind;
        const char* Where;
    };

    size_t CompleteLinesEnd(size_t newStart) const;
    size_t SearchWindow(const char* base, const char* end, bool atFileEnd);
    void SearchLiteral(const char* p, const char* end);
    const char* SearchCandidates(const char* p, const char* end, bool atFileEnd);
    const char* SearchAll(const char* p, const char* end, bool atFileEnd);
    const char* Handle(const TEvent& event, const char* from, const char* end, bool atFileEnd);
    TEvent Scan(const char* p, const char* end);
    const char* NextCandidate(const char* p, const char* end);
    const char* ChainStart(const char* floor, const char* lineStart) const;
    void ReportLine(const char* lineStart, const char* lineEnd);
    void AdvanceTo(const char* to);
    const char* HandOverAfterLines(const char* p, const char* to);
    const char* SkipToLastLines(const char* p, const char* to);
    void PassLinesBefore(int64_t lineNo, const char* end);
    void HandOver(const char* lineEnd);
    const char* ReplayFrom(const char* begin, const char* end, bool leadEntry, bool atFileEnd);
    void Deliver();
    bool LongLineStarts() const;
    void StartLongLine();
    size_t StreamLongLine(bool atFileEnd);
    size_t EndLongLine(const char* lineEnd, const char* end);
    void ReportLongLine();
    void HandOverLongLine();
    void DropFront(size_t count);

    const TSearchPlan& Plan;
    TByteDfa* const Automaton;
    const bool& CancelFlag;
    const bool& StopFlag;
    const size_t BlockSize;
    const TLineHandler* Report = nullptr;
    const TLineHandler* Other = nullptr;  // the lines not reported, when asked for
    TOtherLines Wanted;                   // and which of them
    size_t AfterLeft = 0;                 // lines still wanted after the last reported one

    std::unique_ptr<char[]> Buffer;
    size_t Capacity = 0;
    size_t Filled = 0;        // bytes in the buffer: the unsettled rest of earlier blocks, then new
    size_t CarriedLines = 0;  // of them, the end of the complete lines already searched
    uint64_t TotalRead = 0;
    uint64_t LinesBefore = 0;  // line ends before CountedTo
    const char* CountedTo = nullptr;
    bool ReplayPending = false;    // the buffer starts where a replay waits for more bytes
    bool ReplayLeadEntry = false;  // and starts there with a lead byte (see LineReplay.h)
    // With Other: the start of the line CountedTo lies in (the window's start when the line
    // began in an earlier window: its first bytes are then in PartialHead), and the number of
    // the last line reported or handed over.
    const char* LineHead = nullptr;
    std::string PartialHead;
    int64_t LastDelivered = 0;
    RE_LineInfo_t OtherInfo;
    std::vector<const char*> NextHits;
    bool Accelerate = false;
    RE_LineInfo_t LineInfo;

    // A line searched as it arrives (StreamLinesLongerThan).
    size_t LongLine = SIZE_MAX;
    std::unique_ptr<TByteDfa> OwnAutomaton;  // for long lines when the plan has no automaton
    struct TLongLine {
        bool Active = false;   // the buffer holds the rest of a long line from its start
        bool Matched = false;  // reported: the rest of it is passed over
        // The line ends in a lead byte (at the buffer's start) that takes the line end as its
        // second byte, and it is not known yet whether Attempts go on to a match across it.
        bool Across = false;
        int32_t State = 0;  // the byte automaton's, at the buffer's start
        std::vector<int> Attempts;
        std::string Head;  // the line's first bytes
    } Long;
};
