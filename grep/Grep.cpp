// The grep component's two search routines.
#include "grep/Grep.h"

#include <memory>

#include "grep/FastSearch.h"
#include "grep/LazyScreen.h"
#include "grep/SearchInput.h"
#include "grep/SearchPlan.h"
#include "grep/TxtFile.h"
#include "regex/FuzzyCharDic.h"
#include "regex/LazyDfa.h"
#include "regex/Limits.h"
#include "regex/WChar.h"

TGrep::TGrep(TComponent* owner) : TRegularExpression(owner), SearchBlockSize(TTxtFile::BufferSize) {
    FuzzyCharDicList().push_back(&BuiltInFuzzyCharDic);
    // Past a tenth of the engine's steps the complete automaton costs more to build (a tenth of
    // a second and more) than the lazily made one costs to search with: the grep gives up on it
    // sooner. Long literals and word lists take few steps per state and stay complete.
    SearchLazilyWhenTooLarge = true;
    DfaBudget.Steps = relimits::MaxDfaSteps / 10;
    FinishEmptyPattern();
}

TGrep::TSearchCache::TSearchCache() = default;
TGrep::TSearchCache::~TSearchCache() = default;

// The plan is made here, once per compiled pattern, before any thread can see the pattern.
void TGrep::Finish(TRE_DFA& dfa) {
    if (!dfa.Lazy) dfa.SearchPlan = std::make_shared<const TSearchPlan>(dfa);
}

std::shared_ptr<TGrep::TSearchCache> TGrep::CacheOfCurrent() {
    std::shared_ptr<const TRE_DFA> dfa = CurrentDFAShared();
    if (Cache && Cache->Pattern == dfa) return Cache;
    auto cache = std::make_shared<TSearchCache>();
    cache->Pattern = dfa;
    if (const TSearchPlan* plan = TSearchPlan::Of(*dfa); plan && plan->AutomatonSeed())
        cache->Bytes = std::make_unique<TByteDfa>(*plan->AutomatonSeed());
    if (dfa->Lazy) cache->Lazy = std::make_unique<TLazyDfa>(dfa->Lazy);
    Cache = cache;
    return cache;
}

void TGrep::SetRegExp(const std::string& text) {
    TRegularExpression::SetRegExp(text);
    PickRoutine();
}

void TGrep::UseCompiledOf(const TGrep& other) {
    TRegularExpression::UseCompiledOf(other);
    PickRoutine();
}

void TGrep::PickRoutine() {
    using TRoutine = void (TGrep::*)(TSearchInput&);
    Routine = IsLiteral()         ? static_cast<TRoutine>(&TGrep::GrepLiteral)
              : CurrentDFA().Lazy ? static_cast<TRoutine>(&TGrep::GrepLazy)
                                  : static_cast<TRoutine>(&TGrep::GrepAutomaton);
}

void TGrep::SetUseFuzzyCharDic(bool value) {
    PreProcessor.UseFuzzyCharDic = value;
    SetRegExp(RegExp());
}

void TGrep::SetUseSynonymDic(bool value) {
    PreProcessor.UseSynonymDic = value;
    SetRegExp(RegExp());
}

// Without a handler a search reports to nobody: the file is not even opened (the literal
// routine still clears Cancel, as it does first of all).
void TGrep::Grep(const std::string& fileName) {
    if (!OnMatch) {
        if (UsesLiteralSearch()) Cancel = false;
        return;
    }
    TSearchInput input(fileName);
    Grep(input);
}

void TGrep::GrepLiteral(const std::string& fileName) {
    Cancel = false;
    if (!OnMatch) return;
    TSearchInput input(fileName);
    GrepLiteral(input);
}

void TGrep::GrepAutomaton(const std::string& fileName) {
    if (!OnMatch) return;
    TSearchInput input(fileName);
    GrepAutomaton(input);
}

void TGrep::Grep(TSearchInput& input) {
    // Shared: a handler may assign a pattern that evicts this expression from the cache.
    std::shared_ptr<const TRE_DFA> dfa = CurrentDFAShared();
    if (dfa->Lazy) {
        GrepLazy(input);
        return;
    }
    const TSearchPlan& plan = *TSearchPlan::Of(*dfa);
    if (plan.Strategy() == TSearchPlan::TStrategy::Reference) {
        (this->*Routine)(input);
        return;
    }
    // As the routines do: the literal one clears Cancel even without a handler.
    if (UsesLiteralSearch()) Cancel = false;
    if (!OnMatch) return;
    Cancel = false;
    std::shared_ptr<TSearchCache> cache = CacheOfCurrent();
    StopRequested = false;
    struct TStopGuard {
        bool& Flag;
        ~TStopGuard() { Flag = false; }
    } stopGuard{StopRequested};
    TFastSearch search(plan, cache->Bytes.get(), Cancel, StopRequested, SearchBlockSize);
    search.StreamLinesLongerThan(LinesCutAfter);
    struct ActiveGuard {
        const TFastSearch*& Slot;
        const TFastSearch* Previous;
        ~ActiveGuard() { Slot = Previous; }
    } guard{ActiveSearch, ActiveSearch};
    ActiveSearch = &search;
    TFastSearch::TLineHandler report = [this](const RE_LineInfo_t& line) { OnMatch(*this, line); };
    TFastSearch::TLineHandler other = [this](const RE_LineInfo_t& line) {
        OnOtherLine(*this, line);
    };
    search.Run(input, report, OnOtherLine ? &other : nullptr, OtherLinesWanted);
}

// Opens the reader and runs attempts until the end of the data. attempt(reader, firstCode)
// returns true when the attempt matched; the line is then read and reported.
template <typename Attempt>
void TGrep::Search(TSearchInput& input, Attempt attempt) {
    std::unique_ptr<TTxtFile> reader;
    try {
        reader = std::make_unique<TTxtFile>(input, Cancel);
    } catch (const EEndOfFile&) {
        return;  // an empty file: nothing to report
    }
    // The reader passes every line, reported or not; the reported ones are left out.
    int64_t lastReported = 0;
    if (OnOtherLine) {
        reader->OnLinePassed = [this, &lastReported](const RE_LineInfo_t& line) {
            if (line.LineNo > lastReported && !StopRequested) OnOtherLine(*this, line);
        };
    }
    struct ActiveGuard {
        const TTxtFile*& Slot;
        ~ActiveGuard() { Slot = nullptr; }
    } guard{ActiveReader};
    ActiveReader = reader.get();

    StopRequested = false;
    struct TStopGuard {
        bool& Flag;
        ~TStopGuard() { Flag = false; }
    } stopGuard{StopRequested};
    RE_LineInfo_t lineInfo;
    try {
        while (true) {
            uint16_t c = reader->ReadChar();  // may pass a line to OnOtherLine
            if (StopRequested) return;
            if (attempt(*reader, c)) {
                reader->ReadLine(lineInfo);
                lastReported = lineInfo.LineNo;
                OnMatch(*this, lineInfo);
                if (StopRequested) return;
            }
        }
    } catch (const EEndOfFile&) {
        // the end of the data (or a handler that said so) ends the search normally
    }
}

void TGrep::GrepAutomaton(TSearchInput& input) {
    if (CurrentDFA().Lazy) {  // no complete automaton to walk
        GrepLazy(input);
        return;
    }
    if (!OnMatch) return;
    Cancel = false;
    // Shared: a handler may assign a pattern that evicts this expression from the cache.
    std::shared_ptr<const TRE_DFA> dfa = CurrentDFAShared();
    const RE_DFAState_t* start = dfa->InitialState;
    Search(input, [start](TTxtFile& reader, uint16_t c) {
        const RE_DFAState_t* state = NextState(start, c);
        while (state != nullptr) {
            if (state->Accepting) return true;
            c = reader.ReadAheadChar();
            if (c == 0) return false;  // past the end of the data
            state = NextState(state, c);
        }
        return false;
    });
}

void TGrep::GrepLazy(TSearchInput& input) {
    if (!OnMatch) return;
    Cancel = false;
    std::shared_ptr<TSearchCache> cache = CacheOfCurrent();
    TLazyDfa& lazy = *cache->Lazy;
    TLazyDfa* screen = lazy.LineScreen('\n');
    // What the rest of the main cursor's line gets: a screened first attempt (LazyScreen.h),
    // plain attempts, or none (the screen found that none can match). A line start, or a
    // character the two cursors may read apart, starts afresh.
    enum class TRest { Screen, Walk, Skip } rest = TRest::Screen;
    // The screen pays when attempts walk far; both counts are of plain attempts.
    uint64_t attempts = 0, steps = 0;
    // Only initial states and the current ones are held: a step may empty a cache, and a
    // handler's search of the same pattern may too, between attempts.
    Search(input, [&](TTxtFile& reader, uint16_t c) {
        if (c == '\n' || ReadsApart(c)) {
            rest = TRest::Screen;
        } else if (rest == TRest::Skip) {
            return false;
        }
        if (rest == TRest::Screen && screen != nullptr &&
            static_cast<double>(steps) >= LazyScreenWalk * static_cast<double>(attempts)) {
            bool skip = false;
            bool matched = ScreenedAttempt(lazy, *screen, reader, c, skip);
            rest = skip ? TRest::Skip : TRest::Walk;
            return matched;
        }
        rest = TRest::Walk;
        ++attempts;
        int32_t state = lazy.Next(lazy.Initial(), c);
        while (state != TLazyDfa::None) {
            if (lazy.Accepting(state)) return true;
            c = reader.ReadAheadChar();
            ++steps;
            if (c == 0) return false;  // past the end of the data
            state = lazy.Next(state, c);
        }
        return false;
    });
}

void TGrep::GrepLiteral(TSearchInput& input) {
    Cancel = false;
    // The literal's exact codes, as the DFA walk found them: LiteralText cannot spell every
    // code (a high byte that is no lead byte, a zero code), and re-splitting it could find
    // other lines than the automaton would.
    std::vector<uint16_t> codes = CurrentDFA().LiteralCodes;
    if (!OnMatch) return;
    const size_t n = codes.size();
    codes.push_back(0);  // with n = 0 the first comparison is with 0, which ReadChar never returns
    Search(input, [&codes, n](TTxtFile& reader, uint16_t c) {
        if (c != codes[0]) return false;
        for (size_t i = 1;; ++i) {
            if (i == n) return true;
            c = reader.ReadAheadChar();
            if (c == 0 || c != codes[i]) return false;  // 0: past the end of the data
        }
    });
}

uint64_t TGrep::BytesRead() const {
    if (ActiveReader != nullptr) return ActiveReader->BytesRead();
    return ActiveSearch != nullptr ? ActiveSearch->BytesRead() : 0;
}

int StrToWCharArray(const std::string& text, std::vector<uint16_t>& array) {
    array.clear();
    int32_t index = 1;
    while (uint16_t c = GetWChar(text, index)) array.push_back(c);
    array.push_back(0);
    return static_cast<int>(array.size() - 1);
}
