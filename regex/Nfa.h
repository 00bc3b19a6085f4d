// TRE_NFA turns a parse tree into a nondeterministic automaton with epsilon transitions, by
// structural recursion (Thompson's construction). State 0 is the entry, state 1 the single
// accepting exit; new states are numbered in the order of a depth-first, left-to-right walk
// (a concatenation's middle state before either child, a star's two states before its body).
//
// "^" and "$" are decided structurally: a "^" whose entry state is EntryState (reached from the
// root through alternations and left sides of concatenations only) matches LineHeadCode, and a
// "$" whose exit state is ExitState matches LineTailCode; anywhere else they match their own
// characters.
//
// Epsilon is a flag of its own, not a reserved code, so the pattern character 0xFFFF is an
// ordinary character.
#pragma once

#include <cstdint>
#include <vector>

class TREParser;
struct RE_Node_t;

struct RE_NFATransition_t {
    uint16_t Low = 0;
    uint16_t High = 0;
    bool Epsilon = false;
    int32_t ToState = 0;
};

class TRE_NFA {
  public:
    // Keeps the parser (not owned; it must outlive Run) and the two codes.
    TRE_NFA(const TREParser& parser, uint16_t lineHeadCode, uint16_t lineTailCode);

    // Builds the automaton of the parser's tree from EntryState to ExitState.
    void Run();
    // Adds states and transitions so that the paths from entry to exit spell the node's strings.
    // An unknown node kind raises the general exception "This cannot happen in ...".
    void GenerateStateList(const RE_Node_t* node, int32_t entry, int32_t exit);
    int32_t NewState();
    // New transitions go to the front of the state's list (list order = reverse of making).
    void AddTransition(int32_t from, int32_t to, uint16_t low, uint16_t high);
    void AddEpsilon(int32_t from, int32_t to);

    // Item i: state i's transitions in list order.
    const std::vector<std::vector<RE_NFATransition_t>>& StateList() const { return States; }
    int32_t StateCount() const { return static_cast<int32_t>(States.size()); }

    int32_t EntryState = 0;
    int32_t ExitState = 1;
    const uint16_t LineHeadCode;
    const uint16_t LineTailCode;

  private:
    void AddToFront(int32_t from, const RE_NFATransition_t& transition);

    const TREParser& Parser;
    std::vector<std::vector<RE_NFATransition_t>> States;
};
