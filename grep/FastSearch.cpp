// The fast search's block loop and window search; see FastSearch.h for the model.
//
// Invariants of a window search: the search position p is always a line start that the
// main cursor reaches through a line end read as a character of its own ("LF entry": the
// file's start, the end of a line that does not end in a lead byte, or the end of a reported
// line), so the byte automaton starts there in its LineStart state; every line before p has
// been decided; CountedTo <= p.
#include "grep/FastSearch.h"

#include <algorithm>
#include <cstring>

#include "grep/ByteScan.h"
#include "grep/LineReplay.h"
#include "grep/LongLineScan.h"
#include "grep/SearchInput.h"
#include "grep/TxtFile.h"
#include "platform/Application.h"
#include "platform/Files.h"

TFastSearch::TFastSearch(const TSearchPlan& plan, TByteDfa* automaton, const bool& cancelFlag,
                         const bool& stopFlag, size_t blockSize)
    : Plan(plan),
      Automaton(automaton),
      CancelFlag(cancelFlag),
      StopFlag(stopFlag),
      BlockSize(std::max<size_t>(blockSize, 1)),
      Accelerate(plan.SkipsFromIdle()) {}

void TFastSearch::Run(const std::string& fileName, const TLineHandler& report) {
    TSearchInput input(fileName);
    Run(input, report);
}

void TFastSearch::Run(TSearchInput& input, const TLineHandler& report, const TLineHandler* other,
                      TOtherLines wanted) {
    TSearchInput* file = &input;
    Report = &report;
    Other = other;
    Wanted = wanted;
    AfterLeft = 0;
    try {
        while (true) {
            // Room for a block and for the LF added at the end of the data.
            if (Capacity < Filled + BlockSize + 1) {
                size_t capacity = std::max(Capacity * 2, Filled + BlockSize + 1);
                std::unique_ptr<char[]> larger(new char[capacity]);
                if (Filled > 0) std::memcpy(larger.get(), Buffer.get(), Filled);
                Buffer = std::move(larger);
                Capacity = capacity;
            }
            size_t newStart = Filled;
            const size_t count = file->BlockRead(Buffer.get() + Filled, BlockSize);
            TotalRead += count;
            Filled += count;
            const bool atFileEnd = count == 0;
            if (!atFileEnd) {
                ProcessMessages();
                if (CancelFlag) throw EGrepCancel();
            }

            if (Long.Active) {
                // The LF the reader adds ends the long line at the end of the data.
                if (atFileEnd && (Filled == 0 || Buffer[Filled - 1] != '\n'))
                    Buffer[Filled++] = '\n';
                DropFront(StreamLongLine(atFileEnd));
                if (StopFlag) return;
                if (Long.Active) continue;
                newStart = 0;  // what follows the long line is searched as usual
            }

            size_t windowEnd;
            if (atFileEnd) {
                if (Filled == 0) return;  // an empty file, or every line searched
                if (Buffer[Filled - 1] != '\n') Buffer[Filled++] = '\n';  // as the reader adds
                windowEnd = Filled;
            } else {
                windowEnd = CompleteLinesEnd(newStart);
                if (windowEnd <= CarriedLines) {  // no new complete line yet
                    if (LongLineStarts()) {
                        StartLongLine();
                        DropFront(StreamLongLine(false));
                        if (StopFlag) return;
                    }
                    continue;
                }
            }

            char* base = Buffer.get();
            CountedTo = LineHead = base;
            size_t settled = SearchWindow(base, base + windowEnd, atFileEnd);
            AdvanceTo(base + settled);
            // A window may end inside a line (a replay waits at its last lead byte): the
            // line's first bytes move along with the rest, but it is handed over from here.
            if (Other != nullptr) {
                const char* cut = base + settled;
                if (LineHead == base) {
                    PartialHead.append(static_cast<const char*>(base), cut);  // began earlier
                } else if (LineHead < cut) {
                    PartialHead.assign(LineHead, cut);
                } else {
                    PartialHead.clear();
                }
            }
            std::memmove(base, base + settled, Filled - settled);
            Filled -= settled;
            CarriedLines = windowEnd - settled;
            if (atFileEnd || StopFlag) return;
        }
    } catch (const EEndOfFile&) {
        // a handler that says the data has ended ends the search normally
    }
}

// The end of the complete lines in the buffer: just past the last LF, or past the last CR
// when the byte after it has been read. Earlier blocks left no line end past CarriedLines
// except perhaps a CR as their last byte.
size_t TFastSearch::CompleteLinesEnd(size_t newStart) const {
    const char* base = Buffer.get();
    const char* from = base + (newStart > CarriedLines ? newStart - 1 : CarriedLines);
    const char* last = ByteScan::FindLastLineEnd(from, base + Filled);
    if (last != nullptr && *last == '\r' && last + 1 == base + Filled) {
        // A CR at the very end may be the first half of a CR LF: the line ends before it.
        last = ByteScan::FindLastLineEnd(from, last);
    }
    return last != nullptr ? static_cast<size_t>(last + 1 - base) : CarriedLines;
}

size_t TFastSearch::SearchWindow(const char* base, const char* end, bool atFileEnd) {
    const char* p = base;
    if (ReplayPending) {
        // The window starts with lines to replay that waited for this block.
        p = ReplayFrom(base, end, ReplayLeadEntry, atFileEnd);
        if (ReplayPending) return static_cast<size_t>(p - base);
    }
    switch (Plan.Strategy()) {
        case TSearchPlan::TStrategy::Literal:
            SearchLiteral(p, end);
            return static_cast<size_t>(end - base);
        case TSearchPlan::TStrategy::EveryLine:
            while (p < end && !StopFlag) {
                const char* lineEnd = ByteScan::FindLineEnd(p, end);
                ReportLine(p, lineEnd);
                p = ByteScan::SkipLineEnd(lineEnd, end);
            }
            return static_cast<size_t>(end - base);
        case TSearchPlan::TStrategy::Prefilter:
            p = SearchCandidates(p, end, atFileEnd);
            break;
        default:
            p = SearchAll(p, end, atFileEnd);
            break;
    }
    return static_cast<size_t>(p - base);
}

// A hit of the literal is a match when it starts a character (and, if need be, ends its line).
// floor is a character start at or before every hit still to come: a line start, or what an
// earlier hit showed, so that no byte is looked back at twice.
void TFastSearch::SearchLiteral(const char* p, const char* end) {
    const ByteScan::TLiteralFinder& literal = Plan.Literals().front();
    const size_t length = literal.Needle().size();
    const bool endsLine = Plan.LiteralEndsLine();
    const char* floor = p;
    const char* from = p;
    while (!StopFlag) {
        const char* hit = literal.Find(from, end);
        if (hit == end) return;
        const bool starts = ByteScan::IsCharStart(floor, hit);
        floor = starts ? hit : hit - 1;
        if (!starts ||
            (endsLine && !ByteScan::IsLineEnd(static_cast<unsigned char>(hit[length])))) {
            from = hit + 1;
            continue;
        }
        const char* lineEnd = endsLine ? hit + length : ByteScan::FindLineEnd(hit + length, end);
        ReportLine(ByteScan::FindLineStart(p, hit), lineEnd);
        p = floor = from = ByteScan::SkipLineEnd(lineEnd, end);
    }
}

// The automaton over the lines that hold a literal of the prefilter, and over the lines before
// them that end in a lead byte (an attempt there reads on into the hit's line). Returns the
// settled end: end, or the start of trailing lines that end in a lead byte and wait for the
// next block.
const char* TFastSearch::SearchCandidates(const char* p, const char* end, bool atFileEnd) {
    NextHits.assign(Plan.Literals().size(), nullptr);
    while (true) {
        while (p < end && !StopFlag) {
            const char* hit = NextCandidate(p, end);
            if (hit == end) break;
            const char* from = ChainStart(p, ByteScan::FindLineStart(p, hit));
            const char* lineEnd = ByteScan::SkipLineEnd(ByteScan::FindLineEnd(hit, end), end);
            TEvent event = Scan(from, lineEnd);
            if (event.Kind == TEvent::None) {
                p = lineEnd;
                continue;
            }
            p = Handle(event, from, end, atFileEnd);
            if (ReplayPending) return p;
        }
        if (StopFlag) return end;
        // Lines at the end that end in lead bytes decide together with the next block's first
        // lines: replay them (as far as this block goes).
        const char* chain = ChainStart(p, end);
        if (chain == end) return end;
        p = ReplayFrom(chain, end, false, atFileEnd);
        if (ReplayPending) return p;
    }
}

// The automaton over every line. Returns the settled end as SearchCandidates does.
const char* TFastSearch::SearchAll(const char* p, const char* end, bool atFileEnd) {
    while (p < end && !StopFlag) {
        TEvent event = Scan(p, end);
        if (event.Kind == TEvent::None) break;
        p = Handle(event, p, end, atFileEnd);
        if (ReplayPending) return p;
    }
    return end;
}

// A match: report its line. An odd line end: replay from its line on. Returns where to go on
// (with ReplayPending: where the replay waits for the next block). from is the line start the
// scan began at.
const char* TFastSearch::Handle(const TEvent& event, const char* from, const char* end,
                                bool atFileEnd) {
    const char* lineStart = ByteScan::FindLineStart(from, event.Where);
    if (event.Kind == TEvent::Match) {
        const char* lineEnd = ByteScan::IsLineEnd(static_cast<unsigned char>(*event.Where))
                                  ? event.Where
                                  : ByteScan::FindLineEnd(event.Where, end);
        ReportLine(lineStart, lineEnd);
        return ByteScan::SkipLineEnd(lineEnd, end);
    }
    return ReplayFrom(lineStart, end, false, atFileEnd);
}

// Runs the byte automaton from the line start p until a match, an odd line end, or end (a
// line start). The table and the row offsets are taken afresh after every Fill.
TFastSearch::TEvent TFastSearch::Scan(const char* p, const char* end) {
    TByteDfa& dfa = *Automaton;
    const uint8_t* classes = dfa.Classes();
    const int32_t* table = dfa.Table();
    int32_t state = dfa.LineStart();
    int32_t idle = dfa.Idle();
    ByteScan::TCharStartWalker escapes(dfa.IdleEscapes(), end);
    while (true) {
        if (Accelerate && state == idle) {
            // p starts a character and no attempt is in progress: only a character that can
            // start one changes that.
            const char* q = escapes.Next(p);
            if (q == end) return TEvent{TEvent::None, end};
            if (!ByteScan::IsCharStart(p, q)) {
                // The second byte of a character that starts no attempt: still idle after it,
                // unless it is a line end, which the lead before it takes as its second byte.
                if (ByteScan::IsLineEnd(static_cast<unsigned char>(*q)))
                    return TEvent{TEvent::Odd, q};
                p = q + 1;
                continue;
            }
            p = q;
        }
        // The hot loop: one table step per byte, until an entry that is no state.
        int32_t next = 0;
        if (Accelerate) {
            while (p < end &&
                   (next = table[state + classes[static_cast<unsigned char>(*p)]]) >= 0) {
                state = next;
                ++p;
                if (state == idle) break;
            }
        } else {
            while (p < end &&
                   (next = table[state + classes[static_cast<unsigned char>(*p)]]) >= 0) {
                state = next;
                ++p;
            }
        }
        if (p == end) return TEvent{TEvent::None, end};
        if (next >= 0) continue;  // idle again
        if (next == TByteDfa::Unknown) {
            next = dfa.Fill(state, static_cast<unsigned char>(*p));
            table = dfa.Table();
            idle = dfa.Idle();
        }
        if (next == TByteDfa::Match) return TEvent{TEvent::Match, p};
        if (next == TByteDfa::Odd) return TEvent{TEvent::Odd, p};
        state = next;
        ++p;
    }
}

// The first place at or after p where one of the literals starts.
const char* TFastSearch::NextCandidate(const char* p, const char* end) {
    const char* first = end;
    for (size_t i = 0; i < NextHits.size(); ++i) {
        if (NextHits[i] == nullptr || NextHits[i] < p)
            NextHits[i] = Plan.Literals()[i].Find(p, end);
        first = std::min(first, NextHits[i]);
    }
    return first;
}

// The first of the lines before lineStart (back to floor, a line start with LF entry) that end
// in a lead byte, one after the other up to lineStart; lineStart when the line before ends
// plainly.
const char* TFastSearch::ChainStart(const char* floor, const char* lineStart) const {
    const char* start = lineStart;
    while (start > floor) {
        const char* lineEnd = start - 1;
        if (*lineEnd == '\n' && lineEnd > floor && lineEnd[-1] == '\r') --lineEnd;
        if (ByteScan::IsCharStart(floor, lineEnd)) break;
        start = ByteScan::FindLineStart(floor, lineEnd);
    }
    return start;
}

void TFastSearch::ReportLine(const char* lineStart, const char* lineEnd) {
    AdvanceTo(lineStart);
    LineInfo.LineNo = static_cast<int64_t>(LinesBefore + 1);
    LineInfo.Line.assign(lineStart, lineEnd);
    std::replace(LineInfo.Line.begin(), LineInfo.Line.end(), '\0', ' ');
    LineInfo.EntryLead = 0;  // a line entered by a lead is replayed
    Deliver();
}

// Replays from begin until the search can go on as usual; returns where. When the window
// ends first, ReplayPending is set and the result is where the replay takes up again.
const char* TFastSearch::ReplayFrom(const char* begin, const char* end, bool leadEntry,
                                    bool atFileEnd) {
    AdvanceTo(begin);
    // The line entered first: after begin's line end, or (lead entry) after the line ending in
    // the lead byte at begin.
    const uint64_t first = LinesBefore + (leadEntry ? 2 : 1);
    TReplayEnd stop = ReplayLines(Plan.Facts(), begin, end, leadEntry, atFileEnd,
                                  [&](int64_t line, const std::string& text, uint8_t entryLead) {
                                      LineInfo.LineNo =
                                          static_cast<int64_t>(first + static_cast<uint64_t>(line));
                                      if (Other != nullptr) PassLinesBefore(LineInfo.LineNo, end);
                                      LineInfo.Line = text;
                                      LineInfo.EntryLead = entryLead;
                                      Deliver();
                                  });
    ReplayPending = stop.RanOut && !atFileEnd;
    ReplayLeadEntry = stop.LeadEntry;
    return stop.Resume;
}

// As the line reader's ReadLine: messages first, then the cancel flag, then the report.
void TFastSearch::Deliver() {
    if (StopFlag) return;
    ProcessMessages();
    if (CancelFlag) throw EGrepCancel();
    LastDelivered = LineInfo.LineNo;
    AfterLeft = Wanted.After;
    (*Report)(LineInfo);
}

// Moves CountedTo forward, counting the line ends passed; with Other, handing over each
// completed line that was not reported and is wanted: every one, or the lines after the last
// reported one and the last lines before to (to is the next reported line's start, or the
// window's end, whose last lines the next window's first reports may need).
void TFastSearch::AdvanceTo(const char* to) {
    if (Other == nullptr) {
        LinesBefore += ByteScan::CountLineEnds(CountedTo, to);
        CountedTo = to;
        return;
    }
    const char* p = CountedTo;
    if (!Wanted.Every()) p = SkipToLastLines(HandOverAfterLines(p, to), to);
    while (true) {
        const char* lineEnd = ByteScan::FindLineEnd(p, to);
        if (lineEnd == to) break;
        HandOver(lineEnd);
        p = LineHead = ByteScan::SkipLineEnd(lineEnd, to);
    }
    CountedTo = to;
}

// From the line start p (LineHead's line): the complete lines still wanted after the last
// reported one are handed over. Returns the start of the line after them.
const char* TFastSearch::HandOverAfterLines(const char* p, const char* to) {
    while (AfterLeft > 0) {
        const char* lineEnd = ByteScan::FindLineEnd(p, to);
        if (lineEnd == to) break;
        HandOver(lineEnd);
        p = LineHead = ByteScan::SkipLineEnd(lineEnd, to);
    }
    return p;
}

// From the line start p (LineHead's line): counts the complete lines before to in bulk, all
// but the last Wanted.Before of them. Returns the start of the first line not counted.
const char* TFastSearch::SkipToLastLines(const char* p, const char* to) {
    const char* q = to;
    for (size_t seen = 0;; ++seen) {
        const char* lineEnd = ByteScan::FindLastLineEnd(p, q);
        if (lineEnd == nullptr) return p;
        if (seen == Wanted.Before) {
            LinesBefore += ByteScan::CountLineEnds(p, lineEnd + 1);
            return LineHead = lineEnd + 1;
        }
        // A CR LF is one line end: look on before its CR.
        q = (*lineEnd == '\n' && lineEnd > p && lineEnd[-1] == '\r') ? lineEnd - 1 : lineEnd;
    }
}

// Before a replayed line is reported: the lines before it, up to end, are passed (and handed
// over when wanted).
void TFastSearch::PassLinesBefore(int64_t lineNo, const char* end) {
    while (static_cast<int64_t>(LinesBefore) + 1 < lineNo) {
        const char* lineEnd = ByteScan::FindLineEnd(CountedTo, end);
        if (lineEnd == end) return;
        const uint64_t linesToReport = static_cast<uint64_t>(lineNo) - (LinesBefore + 1);
        if (Wanted.Every() || AfterLeft > 0 || linesToReport <= Wanted.Before) {
            HandOver(lineEnd);
        } else {
            ++LinesBefore;
        }
        CountedTo = LineHead = ByteScan::SkipLineEnd(lineEnd, end);
    }
}

// The line from LineHead to lineEnd is complete: counted, and handed over unless reported.
void TFastSearch::HandOver(const char* lineEnd) {
    const int64_t lineNo = static_cast<int64_t>(++LinesBefore);
    if (lineNo <= LastDelivered) return;
    LastDelivered = lineNo;
    if (AfterLeft > 0) --AfterLeft;
    if (Wanted.Screen != nullptr && LineHead != Buffer.get() &&
        !Wanted.Screen(std::string_view(LineHead, static_cast<size_t>(lineEnd - LineHead))))
        return;
    std::string& text = OtherInfo.Line;
    if (LineHead == Buffer.get()) {
        text = PartialHead;
        text.append(LineHead, lineEnd);
    } else {
        text.assign(LineHead, lineEnd);
    }
    std::replace(text.begin(), text.end(), '\0', ' ');
    OtherInfo.LineNo = lineNo;
    if (!StopFlag) (*Other)(OtherInfo);
}

// ---- a line searched as it arrives ----

// A line has grown past the limit without its end, and it starts the buffer at a line start
// that the main cursor enters through a line end of its own (no replay waits before it).
bool TFastSearch::LongLineStarts() const {
    return Filled >= LongLine && CarriedLines == 0 && !ReplayPending && Plan.Facts().LineLocal();
}

void TFastSearch::StartLongLine() {
    if (Automaton == nullptr && !OwnAutomaton)
        OwnAutomaton = std::make_unique<TByteDfa>(Plan.Facts());
    TByteDfa& dfa = Automaton != nullptr ? *Automaton : *OwnAutomaton;
    Long.Active = true;
    Long.Matched = false;
    Long.Across = false;
    Long.State = dfa.LineStart();
    Long.Head.assign(Buffer.get(), std::min(Filled, LongLine));
    std::replace(Long.Head.begin(), Long.Head.end(), '\0', ' ');
    if (!Long.Head.empty() && Long.Head.back() == '\r') Long.Head.pop_back();  // half a CR LF
    // The attempt at the line end before the line matches at once: every line is reported.
    if (Plan.Strategy() == TSearchPlan::TStrategy::EveryLine) ReportLongLine();
}

// The long line's bytes in the buffer, from where the last call left off: searched up to its
// end, or while it goes on up to its last bytes. Returns how many bytes at the buffer's start are
// done with. When the line has ended, Long.Active is false and the buffer goes on after it - or,
// when it ended in a lead byte that takes its line end and no match reaches across, at that lead,
// where the replay takes over.
size_t TFastSearch::StreamLongLine(bool atFileEnd) {
    const char* const base = Buffer.get();
    const char* const end = base + Filled;
    const char* p = base;
    const char* const lineEnd = ByteScan::FindLineEnd(base, end);
    // A CR at the very end may be the first half of a CR LF.
    const bool ended = lineEnd != end && (atFileEnd || *lineEnd != '\r' || lineEnd + 1 != end);
    if (!Long.Matched && !Long.Across) {
        TByteDfa& dfa = Automaton != nullptr ? *Automaton : *OwnAutomaton;
        // While the line goes on, its last bytes wait for the next block: two would do (a lead
        // and a CR whose parts the next bytes decide); a cache line's worth keeps the next read
        // aligned, which the system's copy into the buffer needs to go at full speed.
        const char* const stop = ended ? lineEnd + 1 : end - std::min<size_t>(Filled, 64);
        TLongScanEnd scan = ScanLongLine(dfa, Long.State, base, stop);
        if (scan.Kind == TLongScanEnd::Open) {
            if (!ended) return static_cast<size_t>(stop - base);
            HandOverLongLine();
            return EndLongLine(lineEnd, end);
        }
        if (scan.Kind == TLongScanEnd::Match) {
            ReportLongLine();
        } else {
            Long.Across = true;
            Long.Attempts = std::move(scan.Attempts);
            p = scan.Where - 1;  // the lead: the bytes before a line end to come were kept
        }
    }
    if (Long.Across) {
        switch (AttemptsMatchAcross(Plan.Facts(), Long.Attempts, static_cast<unsigned char>(*p),
                                    p + 1, end, atFileEnd)) {
            case TAcross::RanOut:
                return static_cast<size_t>(p - base);
            case TAcross::Match:
                Long.Across = false;
                ReportLongLine();
                break;
            case TAcross::NoMatch:
                // The line holds no match, and the attempt at its lead belongs to the next
                // line: the replay goes on from the lead, as it does for such a line in a
                // window, and counts (and hands over) the long line with its first bytes.
                Long.Active = Long.Across = false;
                ReplayPending = ReplayLeadEntry = true;
                PartialHead = Long.Head;
                return static_cast<size_t>(p - base);
        }
    }
    // Reported: the rest of the line is passed over.
    if (!ended) return static_cast<size_t>((lineEnd == end ? end : lineEnd) - base);
    return EndLongLine(lineEnd, end);
}

// The long line ends at lineEnd: counted; the search goes on after its line end.
size_t TFastSearch::EndLongLine(const char* lineEnd, const char* end) {
    ++LinesBefore;
    Long.Active = false;
    PartialHead.clear();
    return static_cast<size_t>(ByteScan::SkipLineEnd(lineEnd, end) - Buffer.get());
}

void TFastSearch::ReportLongLine() {
    Long.Matched = true;
    LineInfo.LineNo = static_cast<int64_t>(LinesBefore + 1);
    LineInfo.Line = Long.Head;
    LineInfo.EntryLead = 0;
    Deliver();
}

// A long line without a match, as HandOver hands a line over.
void TFastSearch::HandOverLongLine() {
    if (Other == nullptr) return;
    const auto lineNo = static_cast<int64_t>(LinesBefore + 1);
    if (lineNo <= LastDelivered) return;
    LastDelivered = lineNo;
    if (AfterLeft > 0) --AfterLeft;
    OtherInfo.Line = Long.Head;
    OtherInfo.LineNo = lineNo;
    if (!StopFlag) (*Other)(OtherInfo);
}

void TFastSearch::DropFront(size_t count) {
    std::memmove(Buffer.get(), Buffer.get() + count, Filled - count);
    Filled -= count;
}
