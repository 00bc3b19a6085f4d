// Facts about a compiled pattern for the fast search; see PatternFacts.h.
#include "grep/PatternFacts.h"

#include <algorithm>
#include <deque>

TPatternFacts::TPatternFacts(const TRE_DFA& dfa) : Automaton(dfa) {
    States.reserve(dfa.StateList.size());
    for (const auto& state : dfa.StateList) {
        IndexOf.emplace(state.get(), static_cast<int>(States.size()));
        States.push_back(state.get());
    }
    InitialIndex = IndexOf.at(dfa.InitialState);
    FindLive();
    Segment();
    FindReached();

    IsLineLocal = true;
    for (int state : ReachedStates) {
        if (Accepting(state)) continue;
        int next = Step(state, '\n');
        if (next != None && !Accepting(next)) IsLineLocal = false;
    }
}

// Live: an accepting state can be reached (in zero or more steps). A reverse search from the
// accepting states.
void TPatternFacts::FindLive() {
    std::vector<std::vector<int>> from(States.size());
    for (size_t i = 0; i < States.size(); ++i) {
        for (const RE_DFATransition_t& t : States[i]->Transitions)
            from[static_cast<size_t>(IndexOf.at(t.ToState))].push_back(static_cast<int>(i));
    }
    IsLive.assign(States.size(), false);
    std::deque<int> pending;
    for (size_t i = 0; i < States.size(); ++i) {
        if (States[i]->Accepting) {
            IsLive[i] = true;
            pending.push_back(static_cast<int>(i));
        }
    }
    while (!pending.empty()) {
        int state = pending.front();
        pending.pop_front();
        for (int source : from[static_cast<size_t>(state)]) {
            if (!IsLive[static_cast<size_t>(source)]) {
                IsLive[static_cast<size_t>(source)] = true;
                pending.push_back(source);
            }
        }
    }
}

// NextState takes, for a code, the first transition in list order whose range reaches the
// code, and gives up at the first range that starts above it. With the list sorted by Low, a
// transition therefore answers for the codes of its range above every earlier range's High.
void TPatternFacts::Segment() {
    Segmented.resize(States.size());
    for (size_t i = 0; i < States.size(); ++i) {
        int32_t covered = -1;  // the highest code an earlier transition answers for
        for (const RE_DFATransition_t& t : States[i]->Transitions) {
            int32_t low = std::max<int32_t>(t.Low, covered + 1);
            if (low <= t.High) {
                int target = IndexOf.at(t.ToState);
                if (IsLive[static_cast<size_t>(target)])
                    Segmented[i].push_back(TSegment{static_cast<uint16_t>(low), t.High, target});
            }
            covered = std::max<int32_t>(covered, t.High);
        }
    }
}

int TPatternFacts::Step(int state, uint16_t code) const {
    const std::vector<TSegment>& segments = Segmented[static_cast<size_t>(state)];
    auto after = std::upper_bound(segments.begin(), segments.end(), code,
                                  [](uint16_t c, const TSegment& s) { return c < s.Low; });
    if (after == segments.begin()) return None;
    const TSegment& s = *(after - 1);
    return code <= s.High ? s.Target : None;
}

void TPatternFacts::FindReached() {
    std::vector<bool> seen(States.size(), false);
    std::deque<int> pending;
    auto reach = [&](int state) {
        if (!seen[static_cast<size_t>(state)]) {
            seen[static_cast<size_t>(state)] = true;
            ReachedStates.push_back(state);
            pending.push_back(state);
        }
    };
    for (const TSegment& s : Segmented[static_cast<size_t>(InitialIndex)]) reach(s.Target);
    while (!pending.empty()) {
        int state = pending.front();
        pending.pop_front();
        if (Accepting(state)) continue;  // an attempt ends at its first accepting state
        for (const TSegment& s : Segmented[static_cast<size_t>(state)]) reach(s.Target);
    }
}
