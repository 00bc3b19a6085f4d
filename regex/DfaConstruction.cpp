// Subset construction: from the NFA to the compiled DFA, then sorting and the literal form.
//
// A DFA state stands for an epsilon-closed set of NFA states. States are expanded in order of
// discovery (breadth first). For one state, the non-epsilon NFA transitions of its members are
// grouped by identical range (ranges from leaves are disjoint by construction of the tree);
// each group's target set, closed, is registered as a state (an existing one if its set is
// already known).
//
// The work for one state is in proportion to the sets involved, never to the whole NFA: sets
// are sorted member lists, a closure walks only what it reaches (marking states by round), and
// states are found by a hash of their set. Every step and byte is counted against the limits.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "regex/Dfa.h"
#include "regex/Limits.h"
#include "regex/Messages.h"
#include "regex/Nfa.h"
#include "regex/RegExpError.h"
#include "regex/WChar.h"

namespace {

// What one state costs in memory besides its set's members and its transitions: the record
// and the heap blocks behind it and its two lists.
constexpr size_t StateOverhead = sizeof(RE_DFAState_t) + 48;

// Past this many groups MakeTransitionGroups finds a range through a hash index instead of
// scanning the groups.
constexpr size_t GroupScanMax = 16;

}  // namespace

TRE_DFA::TRE_DFA(const TRE_NFA& nfa, const TDfaBudget& budget)
    : NFA(&nfa), Budget(budget), ClosureMark(static_cast<size_t>(nfa.StateCount()), 0) {}

void TRE_DFA::Run() {
    ComputeStates();
    SortTransitions();
    DetectLiteral();
    NFA = nullptr;  // released by the caller right after
    StatesBySet = std::vector<IndexSlot>();
    ClosureMark = std::vector<uint32_t>();
    ClosurePending = std::vector<int32_t>();
    Closure = std::vector<int32_t>();
}

void TRE_DFA::CheckBudget() const {
    auto refuse = [&](TRegExpLimit limit) {
        throw ERegExpTooLarge(msg::PatternTooComplex, NFA->PatternEndPos(), limit);
    };
    if (StateList.size() > Budget.States) refuse(TRegExpLimit::DfaStates);
    if (TableBytes > Budget.Bytes) refuse(TRegExpLimit::DfaBytes);
    if (Steps > Budget.Steps) refuse(TRegExpLimit::DfaSteps);
}

void TRE_DFA::EpsilonClosure(const std::vector<int32_t>& states) {
    if (++ClosureRound == 0) {  // the rounds wrapped around: forget every old mark
        std::fill(ClosureMark.begin(), ClosureMark.end(), 0);
        ClosureRound = 1;
    }
    Closure.clear();
    ClosurePending.clear();
    for (int32_t state : states) {
        uint32_t& mark = ClosureMark[static_cast<size_t>(state)];
        if (mark != ClosureRound) {
            mark = ClosureRound;
            ClosurePending.push_back(state);
        }
    }
    while (!ClosurePending.empty()) {
        int32_t state = ClosurePending.back();
        ClosurePending.pop_back();
        Closure.push_back(state);
        for (const RE_NFATransition_t& t : NFA->Transitions(state)) {
            ++Steps;
            if (!t.Epsilon) continue;
            uint32_t& mark = ClosureMark[static_cast<size_t>(t.ToState)];
            if (mark != ClosureRound) {
                mark = ClosureRound;
                ClosurePending.push_back(t.ToState);
            }
        }
    }
    Steps += states.size() + Closure.size();
    std::sort(Closure.begin(), Closure.end());
}

void TRE_DFA::IndexState(uint32_t hash, uint32_t stateNumber) {
    const size_t mask = StatesBySet.size() - 1;
    size_t place = hash & mask;
    while (StatesBySet[place].State != 0) place = (place + 1) & mask;
    StatesBySet[place] = IndexSlot{hash, stateNumber + 1};
}

RE_DFAState_t* TRE_DFA::RegisterClosure() {
    const uint32_t hash = static_cast<uint32_t>(TRE_NFAStateSet::HashOf(Closure));
    if (!StatesBySet.empty()) {
        const size_t mask = StatesBySet.size() - 1;
        for (size_t place = hash & mask; StatesBySet[place].State != 0;
             place = (place + 1) & mask) {
            const IndexSlot& slot = StatesBySet[place];
            if (slot.Hash != hash) continue;
            RE_DFAState_t* state = StateList[slot.State - 1].get();
            if (state->StateSet.Members() == Closure) return state;
        }
    }

    auto state = std::make_unique<RE_DFAState_t>(TRE_NFAStateSet(Closure));
    state->Accepting = state->StateSet.Has(NFA->ExitState) ? -1 : 0;
    RE_DFAState_t* result = state.get();
    TableBytes += StateOverhead + result->StateSet.Size() * sizeof(int32_t);
    StateList.push_back(std::move(state));
    if (StateList.size() * 2 > StatesBySet.size()) {  // grow to keep it at most half full
        std::vector<IndexSlot> old(std::max<size_t>(StatesBySet.size() * 2, 64));
        old.swap(StatesBySet);
        TableBytes += (StatesBySet.size() - old.size()) * sizeof(IndexSlot);
        for (const IndexSlot& slot : old) {
            if (slot.State != 0) IndexState(slot.Hash, slot.State - 1);
        }
    }
    IndexState(hash, static_cast<uint32_t>(StateList.size() - 1));
    CheckBudget();
    return result;
}

RE_DFAState_t* TRE_DFA::NextUnvisitedState() {
    // States are appended and visited in list order, so the first unvisited one is the next.
    while (NextUnvisited < StateList.size() && StateList[NextUnvisited]->Visited) ++NextUnvisited;
    return NextUnvisited < StateList.size() ? StateList[NextUnvisited].get() : nullptr;
}

std::vector<TRE_DFA::TransitionGroup> TRE_DFA::MakeTransitionGroups(const RE_DFAState_t& state) {
    // Groups in the order of their making: by ascending NFA state, then in each state's list order.
    std::vector<TransitionGroup> groups;
    std::unordered_map<uint32_t, size_t> byRange;  // filled once there are many groups
    auto find = [&](uint32_t range) -> size_t {
        if (groups.size() <= GroupScanMax) {
            for (size_t k = 0; k < groups.size(); ++k) {
                if ((uint32_t{groups[k].High} << 16 | groups[k].Low) == range) return k;
            }
            return groups.size();
        }
        if (byRange.empty()) {
            for (size_t k = 0; k < groups.size(); ++k)
                byRange.emplace(uint32_t{groups[k].High} << 16 | groups[k].Low, k);
        }
        auto found = byRange.find(range);
        return found != byRange.end() ? found->second : groups.size();
    };
    for (int32_t i : state.StateSet.Members()) {
        for (const RE_NFATransition_t& t : NFA->Transitions(i)) {
            ++Steps;
            if (t.Epsilon) continue;
            uint32_t range = uint32_t{t.High} << 16 | t.Low;
            size_t k = find(range);
            if (k == groups.size()) {
                groups.push_back(TransitionGroup{t.Low, t.High, {}});
                if (!byRange.empty()) byRange.emplace(range, k);
            }
            groups[k].Targets.push_back(t.ToState);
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
            std::vector<int32_t>& targets = groups[inside->second].Targets;
            targets.insert(targets.end(), group.Targets.begin(), group.Targets.end());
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
                                                 group.Targets});
            }
            pieceLow = inside->first + 1;
        }
        if (pieceLow <= group.High) {
            result.push_back(
                TransitionGroup{static_cast<uint16_t>(pieceLow), group.High, group.Targets});
        }
    }
    groups = std::move(result);
}

void TRE_DFA::ComputeStates() {
    EpsilonClosure({NFA->EntryState});
    InitialState = RegisterClosure();

    while (RE_DFAState_t* state = NextUnvisitedState()) {
        state->Visited = -1;
        std::vector<TransitionGroup> groups = MakeTransitionGroups(*state);
        SplitHeadAndTailOverlaps(groups);
        // The group list holds the newest group first and each new transition goes to the head
        // of the state's list: targets are registered newest group first, and the transitions
        // end up in the order the groups were made.
        state->Transitions.resize(groups.size());
        for (size_t k = groups.size(); k-- > 0;) {
            EpsilonClosure(groups[k].Targets);
            RE_DFAState_t* target = RegisterClosure();
            state->Transitions[k] = RE_DFATransition_t{groups[k].Low, groups[k].High, target};
        }
        TableBytes += groups.size() * sizeof(RE_DFATransition_t);
        CheckBudget();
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

void TRE_DFA::Validate() const {
    auto fail = [](const std::string& what) { throw std::logic_error("DFA: " + what); };
    if (Lazy) {
        if (!StateList.empty() || InitialState != nullptr || IsLiteral)
            fail("a lazily searched pattern has states of its own");
        return;
    }
    if (StateList.empty() || InitialState != StateList.front().get())
        fail("the initial state is not the first");
    std::set<const RE_DFAState_t*> states;
    for (const auto& state : StateList) states.insert(state.get());
    std::set<std::vector<int32_t>> sets;
    for (size_t n = 0; n < StateList.size(); ++n) {
        const RE_DFAState_t& state = *StateList[n];
        const std::string which = "state " + std::to_string(n) + ": ";
        if (state.Visited != -1) fail(which + "not visited");
        const std::vector<int32_t>& members = state.StateSet.Members();
        if (std::adjacent_find(members.begin(), members.end(), std::greater_equal<>()) !=
            members.end())
            fail(which + "its NFA set is not ascending");
        if (!sets.insert(members).second) fail(which + "its NFA set is another's too");
        const std::vector<RE_DFATransition_t>& ts = state.Transitions;
        for (size_t k = 0; k < ts.size(); ++k) {
            if (ts[k].Low > ts[k].High) fail(which + "a range is empty");
            if (states.count(ts[k].ToState) == 0) fail(which + "a target is no state of the DFA");
            if (k == 0) continue;
            if (ts[k - 1].Low > ts[k].Low) fail(which + "transitions out of order");
            if (ts[k - 1].High >= ts[k].Low) fail(which + "ranges overlap");
        }
    }
    if (IsLiteral && LiteralCodes.empty() != LiteralText.empty())
        fail("the literal's codes and text disagree");
}
