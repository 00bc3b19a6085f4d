// Subset construction: from the NFA to the compiled DFA, then sorting and the literal form.
//
// A DFA state stands for an epsilon-closed set of NFA states. States are expanded in order of
// discovery (breadth first). For one state, the non-epsilon NFA transitions of its members are
// grouped by identical range (ranges from leaves are disjoint by construction of the tree);
// each group's target set, closed, is registered as a state (an existing one if its set is
// already known).
#include <algorithm>
#include <map>
#include <set>

#include "regex/Dfa.h"
#include "regex/Nfa.h"
#include "regex/WChar.h"

TRE_DFA::TRE_DFA(const TRE_NFA& nfa) : NFA(&nfa), NfaStateCount(nfa.StateCount()) {}

void TRE_DFA::Run() {
    ComputeStates();
    SortTransitions();
    DetectLiteral();
    NFA = nullptr;  // released by the caller right after
}

void TRE_DFA::EpsilonClosure(TRE_NFAStateSet& set) const {
    std::vector<int32_t> pending;
    for (int32_t i = 0; i < NfaStateCount; ++i) {
        if (set.Has(i)) pending.push_back(i);
    }
    while (!pending.empty()) {
        int32_t state = pending.back();
        pending.pop_back();
        for (const RE_NFATransition_t& t : NFA->StateList()[static_cast<size_t>(state)]) {
            if (t.Epsilon && !set.Has(t.ToState)) {
                set.Include(t.ToState);
                pending.push_back(t.ToState);
            }
        }
    }
}

RE_DFAState_t* TRE_DFA::RegisterState(TRE_NFAStateSet&& candidate) {
    auto found = StatesBySet.find(candidate.Key());
    if (found != StatesBySet.end()) return found->second;
    auto state = std::make_unique<RE_DFAState_t>(std::move(candidate));
    state->Accepting = state->StateSet.Has(NFA->ExitState) ? -1 : 0;
    RE_DFAState_t* result = state.get();
    StatesBySet.emplace(result->StateSet.Key(), result);
    StateList.push_back(std::move(state));
    return result;
}

RE_DFAState_t* TRE_DFA::NextUnvisitedState() {
    // States are appended and visited in list order, so the first unvisited one is the next.
    while (NextUnvisited < StateList.size() && StateList[NextUnvisited]->Visited) ++NextUnvisited;
    return NextUnvisited < StateList.size() ? StateList[NextUnvisited].get() : nullptr;
}

std::vector<TRE_DFA::TransitionGroup> TRE_DFA::MakeTransitionGroups(
    const RE_DFAState_t& state) const {
    // Groups in the order of their making: by ascending NFA state, then in each state's list order.
    std::vector<TransitionGroup> groups;
    std::map<uint32_t, size_t> byRange;
    for (int32_t i = 0; i < NfaStateCount; ++i) {
        if (!state.StateSet.Has(i)) continue;
        for (const RE_NFATransition_t& t : NFA->StateList()[static_cast<size_t>(i)]) {
            if (t.Epsilon) continue;
            uint32_t range = uint32_t{t.High} << 16 | t.Low;
            auto found = byRange.find(range);
            if (found != byRange.end()) {
                groups[found->second].StateSet.Include(t.ToState);
            } else {
                byRange.emplace(range, groups.size());
                groups.push_back(TransitionGroup{t.Low, t.High, TRE_NFAStateSet(NfaStateCount)});
                groups.back().StateSet.Include(t.ToState);
            }
        }
    }
    return groups;
}

// A single code made from "^" or "$" can fall inside a range of a leaf in the same state. Such
// a range is cut around every single code inside it, and the single code's group also takes
// the range's targets, so that the code leads to the union of both. Nothing changes when no
// range holds another group's single code, so patterns without the case keep their automaton.
void TRE_DFA::SplitHeadAndTailOverlaps(std::vector<TransitionGroup>& groups) {
    std::map<uint16_t, size_t> singles;
    for (size_t k = 0; k < groups.size(); ++k) {
        if (groups[k].Low == groups[k].High) singles.emplace(groups[k].Low, k);
    }
    auto firstInside = [&](const TransitionGroup& group) {
        auto inside = singles.lower_bound(group.Low);
        bool any =
            group.Low != group.High && inside != singles.end() && inside->first <= group.High;
        return any ? inside : singles.end();
    };

    // First the single codes take the targets of the ranges around them...
    bool overlap = false;
    for (const TransitionGroup& group : groups) {
        for (auto inside = firstInside(group);
             inside != singles.end() && inside->first <= group.High; ++inside) {
            groups[inside->second].StateSet.IncludeAll(group.StateSet);
            overlap = true;
        }
    }
    if (!overlap) return;

    // ...then each such range is replaced, in place, by its pieces between the single codes.
    std::vector<TransitionGroup> result;
    for (TransitionGroup& group : groups) {
        auto inside = firstInside(group);
        if (inside == singles.end()) {
            result.push_back(std::move(group));
            continue;
        }
        int32_t pieceLow = group.Low;
        for (; inside != singles.end() && inside->first <= group.High; ++inside) {
            if (pieceLow < inside->first) {
                result.push_back(TransitionGroup{static_cast<uint16_t>(pieceLow),
                                                 static_cast<uint16_t>(inside->first - 1),
                                                 group.StateSet});
            }
            pieceLow = inside->first + 1;
        }
        if (pieceLow <= group.High) {
            result.push_back(
                TransitionGroup{static_cast<uint16_t>(pieceLow), group.High, group.StateSet});
        }
    }
    groups = std::move(result);
}

void TRE_DFA::ComputeStates() {
    TRE_NFAStateSet initial(NfaStateCount);
    initial.Include(NFA->EntryState);
    EpsilonClosure(initial);
    InitialState = RegisterState(std::move(initial));

    while (RE_DFAState_t* state = NextUnvisitedState()) {
        state->Visited = -1;
        std::vector<TransitionGroup> groups = MakeTransitionGroups(*state);
        SplitHeadAndTailOverlaps(groups);
        // The group list holds the newest group first and each new transition goes to the head
        // of the state's list: targets are registered newest group first, and the transitions
        // end up in the order the groups were made.
        state->Transitions.resize(groups.size());
        for (size_t k = groups.size(); k-- > 0;) {
            EpsilonClosure(groups[k].StateSet);
            RE_DFAState_t* target = RegisterState(std::move(groups[k].StateSet));
            state->Transitions[k] = RE_DFATransition_t{groups[k].Low, groups[k].High, target};
        }
    }
}

void TRE_DFA::SortTransitions() {
    // A stable sort by Low: the same order as a stable top-down merge sort of the list.
    for (auto& state : StateList) {
        std::stable_sort(
            state->Transitions.begin(), state->Transitions.end(),
            [](const RE_DFATransition_t& a, const RE_DFATransition_t& b) { return a.Low < b.Low; });
    }
}

void TRE_DFA::DetectLiteral() {
    IsLiteral = false;
    LiteralText.clear();
    LiteralCodes.clear();
    std::set<const RE_DFAState_t*> seen;
    const RE_DFAState_t* state = InitialState;
    while (true) {
        // A state without transitions ends a literal only when it accepts: a pattern with a part
        // that matches nothing has dead states, and a walk through them is no string at all.
        if (state->Transitions.empty()) {
            IsLiteral = state->Accepting != 0;
            break;
        }
        const RE_DFATransition_t& only = state->Transitions.front();
        if (state->Transitions.size() > 1 || only.Low != only.High || state->Accepting ||
            !seen.insert(state).second) {
            break;
        }
        LiteralText += WCharToStr(only.Low);
        LiteralCodes.push_back(only.Low);
        state = only.ToState;
    }
    if (!IsLiteral) {
        LiteralText.clear();
        LiteralCodes.clear();
    }
}
