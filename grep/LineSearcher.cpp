// One pass over an input: selection, inversion, context and the most lines to select.
#include "grep/LineSearcher.h"

#include "grep/Grep.h"
#include "grep/SearchErrors.h"
#include "grep/SearchInput.h"

TLineSearcher::TLineSearcher(TGrep& grep, TLineSearchOptions options)
    : Grep(grep), Options(std::move(options)) {}

// A sink that has seen enough (false) stops the grep; nothing more is told to the sink.
bool TLineSearcher::Go(bool goOn) {
    if (!goOn && !Stopped) {
        Stopped = true;
        Grep.StopSearch();
    }
    return goOn;
}

void TLineSearcher::Search(TSearchInput& input, TLineSink& sink) {
    Sink = &sink;
    Input = &input;
    Stopped = false;
    Selected = 0;
    LastShown = 0;
    AfterLeft = 0;
    Kept.clear();
    if (Options.MaxCount == 0) {  // nothing to select: not a byte read
        sink.Finish(0);
        return;
    }
    const bool binary = input.IsBinary();
    if (binary && Options.BinaryInputs == TLineSearchOptions::TBinary::WithoutMatch) {
        sink.Finish(0);
        return;
    }
    const bool tellBinary = binary && Options.BinaryInputs == TLineSearchOptions::TBinary::Binary;
    if (!sink.Begin() || (tellBinary && !sink.BinaryData())) {
        sink.Finish(0);
        return;
    }
    const bool allLines = Options.Invert || Options.Before > 0 || Options.After > 0;
    struct THandlers {
        TGrep& Grep;
        ~THandlers() {
            Grep.OnMatch = nullptr;
            Grep.OnOtherLine = nullptr;
            Grep.OtherLinesWanted = TOtherLines();
            Grep.LinesCutAfter = SIZE_MAX;
        }
    } handlers{Grep};
    // What only counts lines or tells that the input matches needs no line whole.
    if (!sink.ShowsLines() && !Options.Confirm) {
        input.ForgetOriginalLines();
        Grep.LinesCutAfter = Options.LongLine;
    }
    Grep.OnMatch = [this](TGrep&, const RE_LineInfo_t& line) {
        OnLine(line, !Options.Confirm || Options.Confirm(line));
    };
    if (allLines) {
        Grep.OnOtherLine = [this](TGrep&, const RE_LineInfo_t& line) { OnLine(line, false); };
        // Context needs only the lines around the matching ones; inversion needs every line.
        if (!Options.Invert) Grep.OtherLinesWanted = TOtherLines{Options.Before, Options.After};
    }
    Grep.Grep(input);
    sink.Finish(Selected);
}

const RE_LineInfo_t& TLineSearcher::WithOwnBytes(const RE_LineInfo_t& line) {
    if (!Input->DecodesUtf8()) return line;
    const std::optional<std::string_view> own = Input->OriginalLine(line.LineNo);
    if (!own) return line;
    OwnBytesLine.Line.assign(line.Line);
    OwnBytesLine.LineNo = line.LineNo;
    OwnBytesLine.EntryLead = line.EntryLead;
    OwnBytesLine.Original.assign(*own);
    return OwnBytesLine;
}

void TLineSearcher::OnLine(const RE_LineInfo_t& reported, bool matches) {
    if (Stopped) return;
    const RE_LineInfo_t& line = WithOwnBytes(reported);
    const bool limitReached = Selected >= Options.MaxCount;
    if (matches != Options.Invert && !limitReached) {
        Select(line);
    } else {
        Skip(line);
    }
}

void TLineSearcher::Select(const RE_LineInfo_t& line) {
    const bool context = Options.Before > 0 || Options.After > 0 || Options.ContextGiven;
    if (context) {
        // Lines kept from before a gap in what the grep handed over are no context of this one.
        if (!Kept.empty() && Kept.back().LineNo + 1 != line.LineNo) Kept.clear();
        const int64_t first = Kept.empty() ? line.LineNo : Kept.front().LineNo;
        if ((LastShown == 0 || first > LastShown + 1) && !Go(Sink->ContextBreak())) return;
        for (const RE_LineInfo_t& kept : Kept) {
            if (!Go(Sink->Context(kept, TLineSink::TContext::Before))) return;
        }
        Kept.clear();
    }
    ++Selected;
    LastShown = line.LineNo;
    if (!Go(Sink->Matched(line))) return;
    AfterLeft = Options.After;
    if (Selected >= Options.MaxCount && AfterLeft == 0) Go(false);
}

// A line that is not selected: shown after a selected one, kept for the next, or passed.
void TLineSearcher::Skip(const RE_LineInfo_t& line) {
    if (AfterLeft > 0) {
        --AfterLeft;
        LastShown = line.LineNo;
        if (!Go(Sink->Context(line, TLineSink::TContext::After))) return;
    } else if (Options.Before > 0) {
        if (!Kept.empty() && Kept.back().LineNo + 1 != line.LineNo) Kept.clear();
        if (Kept.size() == Options.Before) {
            // Reuse the oldest entry's storage for the newest line.
            RE_LineInfo_t oldest = std::move(Kept.front());
            Kept.pop_front();
            oldest.Line.assign(line.Line);
            oldest.LineNo = line.LineNo;
            oldest.EntryLead = line.EntryLead;
            oldest.Original.assign(line.Original);
            Kept.push_back(std::move(oldest));
        } else {
            Kept.push_back(line);
        }
    }
    const bool limitReached = Selected >= Options.MaxCount;
    if (limitReached && AfterLeft == 0) Go(false);
}
