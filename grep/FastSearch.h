// The grep's fast search: the same lines, numbers and texts as the line reader with the
// search routines (TTxtFile, GrepLiteral, GrepAutomaton), found block by block in the raw bytes.
//
// The file is read in blocks through TByteFile, opened by name as the line reader opens it; the
// data ends when a block read returns no byte. A window holds whole lines (a line that runs on
// into the next block waits for it; a CR at the end of a block waits for the byte after it), and
// the search runs over the window's bytes as they are: line ends are LF, CR LF and a lone CR,
// a NUL reads as a blank, and the file reads as if it ended with an LF. How a window is searched
// depends on the plan (SearchPlan.h): literals first or the byte automaton throughout. The few
// lines that end in a lead byte, which the byte automaton does not model, are replayed by
// LineReplay. Line numbers are counted only up to each reported line.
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

class TFastSearch {
  public:
    // plan must not use the Reference strategy; plan and cancelFlag must outlive the search.
    // blockSize: the bytes asked for by one read.
    TFastSearch(TSearchPlan& plan, const bool& cancelFlag, size_t blockSize);
    TFastSearch(const TFastSearch&) = delete;
    TFastSearch& operator=(const TFastSearch&) = delete;

    // Searches the file and calls report for every reported line, in order. Raises
    // EFileNotFound, EGrepCancel, the file's read errors and whatever report raises; the end of
    // the data (an empty file too) is a normal return.
    void Run(const std::string& fileName, const std::function<void(const RE_LineInfo_t&)>& report);

    // Bytes of the file read so far.
    uint64_t BytesRead() const { return TotalRead; }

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
    const char* ReplayFrom(const char* begin, const char* end, bool leadEntry, bool atFileEnd);
    void Deliver();

    TSearchPlan& Plan;
    const bool& CancelFlag;
    const size_t BlockSize;
    const std::function<void(const RE_LineInfo_t&)>* Report = nullptr;

    std::unique_ptr<char[]> Buffer;
    size_t Capacity = 0;
    size_t Filled = 0;        // bytes in the buffer: the unsettled rest of earlier blocks, then new
    size_t CarriedLines = 0;  // of them, the end of the complete lines already searched
    uint64_t TotalRead = 0;
    uint64_t LinesBefore = 0;  // line ends before CountedTo
    const char* CountedTo = nullptr;
    bool ReplayPending = false;    // the buffer starts where a replay waits for more bytes
    bool ReplayLeadEntry = false;  // and starts there with a lead byte (see LineReplay.h)
    std::vector<const char*> NextHits;
    bool Accelerate = false;
    RE_LineInfo_t LineInfo;
};
