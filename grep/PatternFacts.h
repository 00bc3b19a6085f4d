// What the fast search needs to know about one finished compiled pattern, read from its DFA's
// public data once: the states by index, the lookup of NextState as sorted disjoint segments,
// which states can still reach an accepting one, and whether the pattern is line-local.
//
// The grep walks the DFA from every character and stops an attempt at the first accepting
// state, or when NextState finds none. A state from which no accepting state can be reached
// ("dead") ends an attempt just as surely, only later, so Step treats it as none.
//
// Line-local: no attempt can read on past a line end. Line ends read as the code 10, and an
// attempt that has read at least one code and then reads 10 either ends (none, dead) or
// matches there. Attempts then live within one line, the LF before it and the LF after it,
// so a line's fate depends on that line alone (lines that end in a lead byte aside: there the
// lead takes the line end as its second byte, which the search handles apart). Tested through
// the fast search in tests/grep_fast_test.cpp.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "regex/Dfa.h"

class TPatternFacts {
  public:
    static constexpr int None = -1;

    // A range of codes that leads to one state (a live one).
    struct TSegment {
        uint16_t Low, High;
        int Target;
    };

    // dfa must be finished and outlive the facts.
    explicit TPatternFacts(const TRE_DFA& dfa);

    const TRE_DFA& Dfa() const { return Automaton; }
    int StateCount() const { return static_cast<int>(States.size()); }
    int Initial() const { return InitialIndex; }
    const RE_DFAState_t* State(int index) const { return States[static_cast<size_t>(index)]; }
    bool Accepting(int state) const { return States[static_cast<size_t>(state)]->Accepting != 0; }
    bool Live(int state) const { return IsLive[static_cast<size_t>(state)]; }
    bool Live(const RE_DFAState_t* state) const { return Live(IndexOf.at(state)); }
    // NextState as an index: None for no transition and for a dead target.
    int Step(int state, uint16_t code) const;
    // The live targets of a state in code order; the codes between segments lead nowhere.
    const std::vector<TSegment>& Segments(int state) const {
        return Segmented[static_cast<size_t>(state)];
    }
    // States an attempt can stand in after reading at least one code and before it matched:
    // reached from the initial state through non-accepting states.
    const std::vector<int>& Reached() const { return ReachedStates; }

    bool LineLocal() const { return IsLineLocal; }
    // Step(Initial, 10): where an attempt that starts at a line end (the LF before a line) goes.
    int AfterLineHead() const { return Step(InitialIndex, 10); }

  private:
    void Segment();
    void FindLive();
    void FindReached();

    const TRE_DFA& Automaton;
    std::vector<const RE_DFAState_t*> States;
    std::unordered_map<const RE_DFAState_t*, int> IndexOf;
    int InitialIndex = 0;
    std::vector<std::vector<TSegment>> Segmented;
    std::vector<bool> IsLive;
    std::vector<int> ReachedStates;
    bool IsLineLocal = false;
};
