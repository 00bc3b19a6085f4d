// The lazily made DFA; see LazyDfa.h.
#include "regex/LazyDfa.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "regex/Nfa.h"

namespace {

// What a state costs besides its set and row: its record, its entry in the index and the heap
// blocks.
constexpr size_t StateOverhead = 96;
constexpr size_t FarStepBytes = 32;

}  // namespace

size_t TLazyDfa::TSetHash::operator()(const std::vector<int32_t>& set) const {
    uint64_t h = set.size();
    for (int32_t m : set) h = (h ^ static_cast<uint32_t>(m)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h ^ h >> 29);
}

TLazyProgram::TLazyProgram(const TRE_NFA& nfa)
    : EntryState(nfa.EntryState), ExitState(nfa.ExitState) {
    const auto n = static_cast<size_t>(nfa.StateCount());
    CodeStart.reserve(n + 1);
    EpsilonStart.reserve(n + 1);
    for (size_t s = 0; s < n; ++s) {
        CodeStart.push_back(static_cast<uint32_t>(CodeTransitions.size()));
        EpsilonStart.push_back(static_cast<uint32_t>(EpsilonTargets.size()));
        for (const RE_NFATransition_t& t : nfa.Transitions(static_cast<int32_t>(s))) {
            if (t.Epsilon) {
                EpsilonTargets.push_back(t.ToState);
            } else {
                CodeTransitions.push_back(TTransition{t.Low, t.High, t.ToState});
            }
        }
    }
    CodeStart.push_back(static_cast<uint32_t>(CodeTransitions.size()));
    EpsilonStart.push_back(static_cast<uint32_t>(EpsilonTargets.size()));
    FindLive();
    GroupCodes();
}

void TLazyProgram::Validate() const {
    auto fail = [](const char* what) { throw std::logic_error(std::string("lazy DFA: ") + what); };
    const size_t n = StateCount();
    if (EpsilonStart.size() != n + 1 || Live.size() != n) fail("per-state arrays differ in size");
    if (CodeStart.back() != CodeTransitions.size() || EpsilonStart.back() != EpsilonTargets.size())
        fail("the last start is not the array's end");
    for (size_t s = 0; s < n; ++s) {
        if (CodeStart[s] > CodeStart[s + 1] || EpsilonStart[s] > EpsilonStart[s + 1])
            fail("starts out of order");
    }
    for (const TTransition& t : CodeTransitions) {
        if (t.Low > t.High) fail("a transition's range is empty");
        if (t.To < 0 || static_cast<size_t>(t.To) >= n) fail("a transition leads out of the NFA");
        // Every group lies wholly inside or wholly outside every range.
        if (t.Low > 0 && CodeGroup[t.Low] == CodeGroup[t.Low - 1u])
            fail("a range starts inside a group");
        if (t.High < 0xFFFF && CodeGroup[t.High] == CodeGroup[t.High + 1u])
            fail("a range ends inside a group");
    }
    for (int32_t to : EpsilonTargets) {
        if (to < 0 || static_cast<size_t>(to) >= n) fail("an epsilon target is out of the NFA");
    }
    if (CodeGroup.size() != 65536 || CodeGroup[0] != 0) fail("the code groups are not whole");
    for (size_t code = 1; code < CodeGroup.size(); ++code) {
        if (CodeGroup[code] != CodeGroup[code - 1] && CodeGroup[code] != CodeGroup[code - 1] + 1)
            fail("the code groups are not numbered in code order");
    }
    if (uint32_t{CodeGroup.back()} + 1 != Groups) fail("the group count is wrong");
    if (static_cast<size_t>(ExitState) < n && !Live[static_cast<size_t>(ExitState)])
        fail("the exit is not live");
}

TLazyDfa::TLazyDfa(std::shared_ptr<const TLazyProgram> program)
    : Program(std::move(program)),
      P(*Program),
      Width(std::min(P.Groups, RowMax)),
      CodeGroup(P.CodeGroup.data()),
      Mark(P.StateCount(), 0) {
    Targets = {P.EntryState};
    CloseTargets();
    InitialSet = Targets;
    AddState(InitialSet);
}

TLazyDfa::TLazyDfa(const TLazyDfa& anchored, TEveryStart)
    : Program(anchored.Program),
      P(*Program),
      Width(anchored.Width),
      CodeGroup(anchored.CodeGroup),
      Budget(anchored.Budget),
      StartsEverywhere(true),
      Mark(anchored.Mark.size(), 0) {
    AddState(InitialSet);  // no attempt in progress; each step adds the start itself
    StartSet = anchored.InitialSet;
}

TLazyDfa* TLazyDfa::LineScreen(uint16_t lineEnd) {
    if (!ScreenDecided) {
        ScreenDecided = true;
        if (AttemptsEndAt(lineEnd)) Screen.reset(new TLazyDfa(*this, TEveryStart{}));
    }
    return Screen.get();
}

// Whether every attempt that has read a code and reads lineEnd then ends: its set either holds
// the exit or nothing live. Read off the NFA, so it may say no where the DFA would say yes
// (then the grep only loses the screen): every NFA state an attempt can stand in after a code,
// and every transition of such a state on lineEnd, must lead to the exit or to no live state.
bool TLazyDfa::AttemptsEndAt(uint16_t lineEnd) {
    const size_t n = Mark.size();
    std::vector<bool> reached(n, false);
    std::vector<int32_t> pending;
    auto follow = [&](int32_t from, bool onlyLineEnd) {
        const auto s = static_cast<size_t>(from);
        for (uint32_t k = P.CodeStart[s]; k < P.CodeStart[s + 1]; ++k) {
            const TTransition& t = P.CodeTransitions[k];
            bool onEnd = t.Low <= lineEnd && lineEnd <= t.High;
            if (onlyLineEnd && !onEnd) continue;
            Targets = {t.To};
            CloseTargets();  // live states only, ascending
            if (onlyLineEnd) {
                bool accepts = std::binary_search(Targets.begin(), Targets.end(), P.ExitState);
                if (!Targets.empty() && !accepts) return false;
                continue;
            }
            for (int32_t to : Targets) {
                if (!reached[static_cast<size_t>(to)]) {
                    reached[static_cast<size_t>(to)] = true;
                    pending.push_back(to);
                }
            }
        }
        return true;
    };
    for (int32_t s : std::vector<int32_t>(InitialSet)) follow(s, false);
    while (!pending.empty()) {
        int32_t s = pending.back();
        pending.pop_back();
        follow(s, false);
    }
    for (size_t s = 0; s < n; ++s) {
        if (reached[s] && !follow(static_cast<int32_t>(s), true)) return false;
    }
    return true;
}

// Live: the exit can be reached, over transitions of any kind. A reverse search from the exit.
void TLazyProgram::FindLive() {
    const size_t n = StateCount();
    std::vector<std::vector<int32_t>> from(n);
    for (size_t s = 0; s < n; ++s) {
        for (uint32_t k = CodeStart[s]; k < CodeStart[s + 1]; ++k)
            from[static_cast<size_t>(CodeTransitions[k].To)].push_back(static_cast<int32_t>(s));
        for (uint32_t k = EpsilonStart[s]; k < EpsilonStart[s + 1]; ++k)
            from[static_cast<size_t>(EpsilonTargets[k])].push_back(static_cast<int32_t>(s));
    }
    Live.assign(n, false);
    std::vector<int32_t> pending;
    if (static_cast<size_t>(ExitState) < n) {
        Live[static_cast<size_t>(ExitState)] = true;
        pending.push_back(ExitState);
    }
    while (!pending.empty()) {
        int32_t s = pending.back();
        pending.pop_back();
        for (int32_t source : from[static_cast<size_t>(s)]) {
            if (!Live[static_cast<size_t>(source)]) {
                Live[static_cast<size_t>(source)] = true;
                pending.push_back(source);
            }
        }
    }
}

void TLazyProgram::GroupCodes() {
    std::vector<bool> starts(65537, false);  // a new group begins at the code
    starts[0] = true;
    for (const TTransition& t : CodeTransitions) {
        starts[t.Low] = true;
        starts[uint32_t{t.High} + 1] = true;
    }
    CodeGroup.resize(65536);
    uint32_t group = 0;
    for (uint32_t code = 0; code < 65536; ++code) {
        if (code > 0 && starts[code]) ++group;
        CodeGroup[code] = static_cast<uint16_t>(group);
    }
    Groups = group + 1;
}

// Targets := their epsilon closure, live states only, ascending.
void TLazyDfa::CloseTargets() {
    if (++Round == 0) {  // the rounds wrapped around: forget every old mark
        std::fill(Mark.begin(), Mark.end(), 0);
        Round = 1;
    }
    Pending.clear();
    for (int32_t s : Targets) {
        if (Mark[static_cast<size_t>(s)] != Round) {
            Mark[static_cast<size_t>(s)] = Round;
            Pending.push_back(s);
        }
    }
    Targets.clear();
    while (!Pending.empty()) {
        const auto s = static_cast<size_t>(Pending.back());
        Pending.pop_back();
        if (P.Live[s]) Targets.push_back(static_cast<int32_t>(s));
        for (uint32_t k = P.EpsilonStart[s]; k < P.EpsilonStart[s + 1]; ++k) {
            const auto to = static_cast<size_t>(P.EpsilonTargets[k]);
            if (Mark[to] != Round) {
                Mark[to] = Round;
                Pending.push_back(static_cast<int32_t>(to));
            }
        }
    }
    std::sort(Targets.begin(), Targets.end());
}

int32_t TLazyDfa::AddState(const std::vector<int32_t>& set) {
    auto [entry, added] = StateOf.emplace(set, static_cast<int32_t>(States.size()));
    if (!added) return entry->second;
    bool accepting = std::binary_search(set.begin(), set.end(), P.ExitState);
    States.push_back(TState{&entry->first, accepting});
    Rows.resize(Rows.size() + Width, Unknown);
    Bytes += StateOverhead + 2 * set.size() * sizeof(int32_t) + Width * sizeof(int32_t);
    return entry->second;
}

void TLazyDfa::Flush() {
    ++FlushCount;
    States.clear();
    StateOf.clear();
    Rows.clear();
    FarSteps.clear();
    Bytes = 0;
    AddState(InitialSet);
}

int32_t TLazyDfa::Make(int32_t state, uint16_t code) {
    const uint32_t group = CodeGroup[code];
    const uint64_t farKey = uint64_t{static_cast<uint32_t>(state)} << 16 | group;
    if (group >= Width) {
        auto known = FarSteps.find(farKey);
        if (known != FarSteps.end()) return known->second;
    }

    Targets.clear();
    auto take = [&](const std::vector<int32_t>& set) {
        for (int32_t s : set) {
            const auto from = static_cast<size_t>(s);
            for (uint32_t k = P.CodeStart[from]; k < P.CodeStart[from + 1]; ++k) {
                const TTransition& t = P.CodeTransitions[k];
                if (t.Low <= code && code <= t.High) Targets.push_back(t.To);
            }
        }
    };
    take(*States[static_cast<size_t>(state)].Set);
    if (StartsEverywhere) take(StartSet);
    CloseTargets();
    // The screen has no dead end: with no attempt in progress it stands in its initial state.
    const int32_t none = StartsEverywhere ? Initial() : None;

    // What the new entries will cost; past the budget the cache starts afresh, and the step
    // itself is not kept (its source state is gone).
    size_t cost = group < Width ? 0 : FarStepBytes;
    if (!Targets.empty() && StateOf.find(Targets) == StateOf.end())
        cost += StateOverhead + 2 * Targets.size() * sizeof(int32_t) + Width * sizeof(int32_t);
    if (Bytes + cost > Budget && States.size() > 1) {
        Flush();
        return Targets.empty() ? none : AddState(Targets);
    }

    const int32_t target = Targets.empty() ? none : AddState(Targets);
    if (group < Width) {
        Rows[static_cast<size_t>(state) * Width + group] = target;
    } else if (FarSteps.emplace(farKey, target).second) {
        Bytes += FarStepBytes;
    }
    return target;
}
