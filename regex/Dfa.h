// TRE_DFA is one compiled pattern: the deterministic automaton and its literal form.
//
// It is built once by Run (subset construction over the NFA, done entirely at compile time;
// see DfaConstruction.cpp) and read-only afterwards. Invariants of a finished DFA:
//  1. every state is visited;
//  2. each state's transitions stand in ascending order of Low (unsigned); equal Lows keep
//     the order in which the construction made them;
//  3. no two transitions of one state share a (Low, High) pair, and their ranges are disjoint
//     (single codes from "^"/"$" that fall inside another range are split out of it, so a code
//     covered twice leads to the union of both targets);
//  4. adjacent ranges with the same target are not merged: [ab] gives a..a and b..b.
// NextState scans the short sorted list and stops at the first range above the code.
//
// The construction is bounded (Limits.h): past relimits::MaxDfaStates states, MaxDfaBytes of
// tables or MaxDfaSteps steps of set work it raises ERegExpTooLarge "正規表現が複雑すぎます" at
// the pattern's end, so a pattern whose automaton explodes fails within a second or two.
// Tested by regex_automata_test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "regex/Limits.h"
#include "regex/NfaStateSet.h"

class TLazyProgram;
class TRE_NFA;
struct RE_DFAState_t;

// How large the complete automaton may grow before its construction gives up (Limits.h holds
// the defaults; tests make it small).
struct TDfaBudget {
    size_t States = relimits::MaxDfaStates;
    size_t Bytes = relimits::MaxDfaBytes;
    uint64_t Steps = relimits::MaxDfaSteps;
};

struct RE_DFATransition_t {
    uint16_t Low = 0;
    uint16_t High = 0;
    RE_DFAState_t* ToState = nullptr;  // a state of the same DFA, never null
};

struct RE_DFAState_t {
    explicit RE_DFAState_t(TRE_NFAStateSet set) : StateSet(std::move(set)) {}
    TRE_NFAStateSet StateSet;  // the NFA states this state stands for; unique within the DFA
    int16_t Visited = 0;       // 16-bit Booleans: 0 false, -1 true
    int16_t Accepting = 0;     // -1 when StateSet holds the NFA's exit state
    std::vector<RE_DFATransition_t> Transitions;
};

class TRE_DFA {
  public:
    // Keeps the NFA (which must have run) until Run has finished; it is not followed after.
    explicit TRE_DFA(const TRE_NFA& nfa, const TDfaBudget& budget = TDfaBudget());

    // ComputeStates, SortTransitions, DetectLiteral.
    void Run();

    // The target for the code, or null: unsigned comparisons, first match in list order.
    static const RE_DFAState_t* NextState(const RE_DFAState_t* state, uint16_t code) {
        for (const RE_DFATransition_t& t : state->Transitions) {
            if (code < t.Low) return nullptr;
            if (code <= t.High) return t.ToState;
        }
        return nullptr;
    }

    std::vector<std::unique_ptr<RE_DFAState_t>> StateList;  // in order of discovery
    RE_DFAState_t* InitialState = nullptr;                  // the first of StateList
    bool IsLiteral = false;
    // The fixed string, spelled code by code with WCharToStr (a code whose high byte is no lead
    // byte loses it, and a zero code is a zero byte).
    std::string LiteralText;
    // The same string as the exact codes of the walk that found it, for the literal search.
    std::vector<uint16_t> LiteralCodes;
    // The grep's search plan (grep/SearchPlan.h), made when the grep compiles the pattern and
    // const from then on like the rest: every thread that searches the pattern reads the same.
    std::shared_ptr<const class TSearchPlan> SearchPlan;
    // Set instead of the states when the complete automaton was over its budget and the
    // component searches with states made as the text reaches them (LazyDfa.h): StateList is
    // then empty, InitialState null and the pattern is not literal. Each searcher grows its own
    // cache of states over this shared program.
    std::shared_ptr<const TLazyProgram> Lazy;

    // Checks invariants 1-3 above (and that every target is a state of this DFA, the initial
    // state is the first one, and a literal has its codes); throws std::logic_error naming the
    // first one broken. For tests and the compile fuzz target.
    void Validate() const;

  private:
    struct TransitionGroup {
        uint16_t Low, High;
        std::vector<int32_t> Targets;  // NFA states, in the order met; repeats allowed
    };
    // One place of the index of states by set: 32 bits of the set's hash and the state's
    // number in StateList + 1 (0: the place is free).
    struct IndexSlot {
        uint32_t Hash = 0;
        uint32_t State = 0;
    };

    void ComputeStates();
    void EpsilonClosure(const std::vector<int32_t>& states);
    RE_DFAState_t* RegisterClosure();
    void IndexState(uint32_t hash, uint32_t stateNumber);
    RE_DFAState_t* NextUnvisitedState();
    std::vector<TransitionGroup> MakeTransitionGroups(const RE_DFAState_t& state);
    static void SplitHeadAndTailOverlaps(std::vector<TransitionGroup>& groups);
    void CheckBudget() const;
    void SortTransitions();
    void DetectLiteral();

    const TRE_NFA* NFA;
    TDfaBudget Budget;
    size_t NextUnvisited = 0;
    // Every state by its set, with open addressing (linear probing, at most half full): a
    // lookup reads one array and compares a set only when 32 bits of its hash match.
    std::vector<IndexSlot> StatesBySet;
    // EpsilonClosure's scratch: an NFA state is in the closure being made when its mark is the
    // current round, so no array has to be cleared between closures.
    std::vector<uint32_t> ClosureMark;
    uint32_t ClosureRound = 0;
    std::vector<int32_t> ClosurePending;
    // The last closure's members in ascending order, until RegisterClosure copies them into a
    // new state (only when no state has them yet).
    std::vector<int32_t> Closure;
    // What the construction has spent so far, against the limits.
    uint64_t Steps = 0;
    size_t TableBytes = 0;
};
