// TLazyDfa: the DFA of a pattern whose complete automaton is too large to build, made while a
// search walks it. A state (a set of NFA states) and each of its transitions appear the first
// time the text leads there; they are kept in a cache of bounded memory, and when the cache is
// full it is emptied and fills again from the states the text reaches next.
//
// A step gives what the complete DFA's NextState would: the closure of the union of the
// targets of the members' transitions that hold the code (the complete construction splits
// overlapping "^"/"$" codes so that a code covered twice leads to that union too). NFA states
// from which the exit cannot be reached are left out of every set: such a state never makes an
// attempt match, so a set of only such states ends the walk at once where the complete DFA
// would walk on through dead states without a match - the same lines, sooner.
//
// The pattern's part (TLazyProgram: the NFA in flat arrays, the code groups, the live states) is
// made once when the pattern compiles and never changes, so every thread may share it; the
// states and rows grow in a TLazyDfa, the cache of one searcher, which only that searcher
// touches.
//
// Codes are first mapped to groups that every transition treats alike (for most patterns a
// handful), so a state's row of targets is short. Cost: a step found in the cache is one array
// or hash lookup; a step made afresh reads each
// member's transitions once and closes the result, at most the NFA's size (times a logarithm
// for sorting the set) - so however often the cache is emptied, a walk costs at most its length
// times the NFA's size, and no separate NFA simulation is needed.
// Tested by grep_fast_test (grep_fast_lazy_test.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TRE_NFA;

// The immutable half: what the lazily made DFA reads of the NFA, in flat arrays.
class TLazyProgram {
  public:
    // Copies what it needs from the NFA (which must have run); the NFA may go afterwards.
    explicit TLazyProgram(const TRE_NFA& nfa);

    struct TTransition {
        uint16_t Low, High;
        int32_t To;
    };

    // The NFA: per state, its transitions on codes and its epsilon targets, each in one array.
    std::vector<uint32_t> CodeStart, EpsilonStart;
    std::vector<TTransition> CodeTransitions;
    std::vector<int32_t> EpsilonTargets;
    std::vector<bool> Live;  // the exit can be reached from the state
    int32_t EntryState = 0;
    int32_t ExitState = 1;
    // Codes that no transition's range tells apart form one group, and a state has one target
    // per group: CodeGroup maps each code to its group, numbered in code order.
    std::vector<uint16_t> CodeGroup;
    uint32_t Groups = 0;

    size_t StateCount() const { return CodeStart.size() - 1; }

    // Checks the stated invariants (flat arrays consistent, targets in range, groups in code
    // order); throws std::logic_error naming the first one broken.
    void Validate() const;

  private:
    void FindLive();
    void GroupCodes();
};

class TLazyDfa {
  public:
    static constexpr int32_t None = -1;
    // The cache's default size: states, their sets and transitions.
    static constexpr size_t DefaultBudget = size_t{32} << 20;

    // A cache for the program, which must outlive it.
    explicit TLazyDfa(std::shared_ptr<const TLazyProgram> program);
    TLazyDfa(const TLazyDfa&) = delete;
    TLazyDfa& operator=(const TLazyDfa&) = delete;

    // The start state of every attempt; it keeps this number when the cache is emptied.
    int32_t Initial() const { return 0; }
    bool Accepting(int32_t state) const { return States[static_cast<size_t>(state)].Accepting; }
    // The state after the code, or None. May empty the cache: afterwards only Initial() and the
    // state returned are valid, so a walker keeps no other state numbers across a call.
    int32_t Next(int32_t state, uint16_t code) {
        const uint32_t group = CodeGroup[code];
        if (group < Width) {
            int32_t known = Rows[static_cast<size_t>(state) * Width + group];
            if (known != Unknown) return known;
        }
        return Make(state, code);
    }

    // The same pattern with an attempt started at every code: its states stand for all the
    // attempts in progress (Initial: none yet), and a state accepts when one of them matches.
    // Made on first use, and only when no attempt can read on past the code lineEnd without
    // ending there (matched or dead) once it has read a code - then a scan of one line with it
    // tells whether any attempt starting in that line can match. Null otherwise.
    TLazyDfa* LineScreen(uint16_t lineEnd);

    // For tests and diagnostics: a smaller cache, its states, and how often it was emptied.
    void SetBudget(size_t bytes) { Budget = bytes; }
    size_t StateCount() const { return States.size(); }
    uint64_t Flushes() const { return FlushCount; }

  private:
    static constexpr int32_t Unknown = -2;
    // Groups below this have a place in every state's row; the rest are found through FarSteps.
    static constexpr uint32_t RowMax = 64;

    using TTransition = TLazyProgram::TTransition;
    struct TSetHash {
        size_t operator()(const std::vector<int32_t>& set) const;
    };
    struct TState {
        const std::vector<int32_t>* Set;  // the key of its entry in StateOf
        bool Accepting;
    };

    struct TEveryStart {};
    TLazyDfa(const TLazyDfa& anchored, TEveryStart);
    bool AttemptsEndAt(uint16_t lineEnd);

    int32_t Make(int32_t state, uint16_t code);
    void CloseTargets();
    int32_t AddState(const std::vector<int32_t>& set);
    void Flush();

    std::shared_ptr<const TLazyProgram> Program;
    const TLazyProgram& P;
    std::vector<int32_t> InitialSet;
    std::vector<int32_t> StartSet;  // the line screen's: the closed entry, started at every step
    uint32_t Width = 0;             // places in a row: min(groups, RowMax)
    const uint16_t* CodeGroup;      // the program's

    std::unordered_map<std::vector<int32_t>, int32_t, TSetHash> StateOf;
    std::vector<TState> States;
    std::vector<int32_t> Rows;                       // Width places per state, Unknown at first
    std::unordered_map<uint64_t, int32_t> FarSteps;  // state << 16 | group, for groups >= Width
    size_t Bytes = 0;
    size_t Budget = DefaultBudget;
    uint64_t FlushCount = 0;
    bool StartsEverywhere = false;  // the line screen: every step starts an attempt too
    std::unique_ptr<TLazyDfa> Screen;
    bool ScreenDecided = false;

    // Scratch of a step: the targets, then their closure; marks by round as in the complete
    // construction, so nothing is cleared between steps.
    std::vector<int32_t> Targets, Pending;
    std::vector<uint32_t> Mark;
    uint32_t Round = 0;
};
