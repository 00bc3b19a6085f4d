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
//
// The tree is walked with an explicit stack of pending work, in the order a recursive walk
// would take, so a deep tree (a long literal is a left-deep chain of concatenations) needs no
// machine stack. All transitions live in one array; each state's list is linked through it by
// index, newest first. The parser bounds how many nodes the walk visits (Limits.h), and so the
// size of the NFA. Tested by regex_automata_test.
#pragma once

#include <cstdint>
#include <iterator>
#include <vector>

class TREParser;
struct RE_Node_t;

struct RE_NFATransition_t {
    uint16_t Low = 0;
    uint16_t High = 0;
    bool Epsilon = false;
    int32_t ToState = 0;
    int32_t Next = -1;  // index of the next transition of the same state, -1 at the end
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

    // One state's transitions in list order, for range-for.
    class TransitionList {
      public:
        class iterator {
          public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = RE_NFATransition_t;
            using difference_type = std::ptrdiff_t;
            using pointer = const RE_NFATransition_t*;
            using reference = const RE_NFATransition_t&;
            iterator(const std::vector<RE_NFATransition_t>* all, int32_t index)
                : All(all), Index(index) {}
            reference operator*() const { return (*All)[static_cast<size_t>(Index)]; }
            pointer operator->() const { return &**this; }
            iterator& operator++() {
                Index = (**this).Next;
                return *this;
            }
            bool operator==(const iterator& other) const { return Index == other.Index; }

          private:
            const std::vector<RE_NFATransition_t>* All;
            int32_t Index;
        };
        iterator begin() const { return iterator(All, First); }
        iterator end() const { return iterator(All, -1); }

      private:
        friend class TRE_NFA;
        TransitionList(const std::vector<RE_NFATransition_t>* all, int32_t first)
            : All(all), First(first) {}
        const std::vector<RE_NFATransition_t>* All;
        int32_t First;
    };

    TransitionList Transitions(int32_t state) const {
        return TransitionList(&AllTransitions, FirstTransition[static_cast<size_t>(state)]);
    }
    int32_t StateCount() const { return static_cast<int32_t>(FirstTransition.size()); }
    // Where the parser's pattern ended (its length + 1), the position of errors that concern
    // the pattern as a whole.
    int32_t PatternEndPos() const;

    int32_t EntryState = 0;
    int32_t ExitState = 1;
    const uint16_t LineHeadCode;
    const uint16_t LineTailCode;

  private:
    void AddToFront(int32_t from, const RE_NFATransition_t& transition);

    const TREParser& Parser;
    std::vector<int32_t> FirstTransition;  // per state: its newest transition, or -1
    std::vector<RE_NFATransition_t> AllTransitions;
};
