// The byte-level automaton of the fast search: the pattern's DFA turned into a table that
// advances all attempts of a line at once, one raw byte at a time, built lazily (a state and
// its row appear the first time the search needs them; Fill makes the missing entries).
//
// A state stands for the set of DFA states that the attempts still in progress stand in (an
// attempt starts at every character, so the initial state joins the set at every character
// start), and for a lead byte read and waiting for its second byte. Bytes go through a class
// map first: bytes in one class act alike in every role (alone, as lead, as second byte), and a
// NUL is in the class of the blank it reads as. Line ends (LF, CR, CR LF) read as the code 10;
// with a line-local pattern (see PatternFacts.h) every state goes to the same "line start"
// state after a line end, and a CR remembers that an LF directly after it adds nothing.
//
// The table holds row offsets (state index times the class count), so a step is
// `state = table[state + classOf[byte]]`. Negative entries: Unknown (Fill it), Match (the line
// being read holds a match - at a line end byte, the line that it ends) and Odd (a lead byte
// took a line end as its second byte; that line and the next need the line reader's exact
// rules, which the search replays apart).
//
// The table is shared by every search of its pattern and grows up to a budget; past that, Fill
// forgets all states but the fixed ones and the one it starts from, so a caller must take row
// offsets afresh after each Fill and keep none across calls that may search (handlers).
// Tested through the fast search in tests/grep_fast_test.cpp.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "grep/ByteScan.h"
#include "grep/PatternFacts.h"

class TByteDfa {
  public:
    static constexpr int32_t Unknown = -1;
    static constexpr int32_t Match = -2;
    static constexpr int32_t Odd = -3;

    // facts must outlive the automaton and describe a line-local pattern.
    explicit TByteDfa(const TPatternFacts& facts);

    const uint8_t* Classes() const { return ClassOf.data(); }
    int32_t ClassCount() const { return Width; }
    const int32_t* Table() const { return Rows.data(); }

    // The state at a line start: after the LF before it (the file's first line too).
    int32_t LineStart() const { return 0; }
    // No attempt in progress, between characters. The same state as LineStart when no attempt
    // can begin at a line end.
    int32_t Idle() const { return IdleRow; }
    // The characters that can take Idle elsewhere: the first characters of the pattern, and
    // line ends when the line start differs from Idle. Any other character leads from Idle back
    // to Idle (a lead byte is found only with a second byte that some first character has).
    const ByteScan::TCharStarts& IdleEscapes() const { return Escapes; }

    // Makes the entry for the state at row offset `from` and the byte; returns it (a row offset
    // of the table as it now stands, or Match or Odd).
    int32_t Fill(int32_t from, unsigned char byte);
    // The states of the pattern that the attempts in progress stand in, at the state at row
    // offset `row` (with a lead waiting, those before the lead).
    const std::vector<int>& AttemptsAt(int32_t row) const {
        return States[static_cast<size_t>(row / Width)].Set;
    }

    // Checks the stated invariants: classes below the class count, one row of Width entries per
    // state, every entry Unknown, Match, Odd or the offset of a row, each state's set sorted,
    // without repeats and of states of the pattern, the fixed rows in place. Throws
    // std::logic_error naming the first one broken. For tests and the compile fuzz target.
    void Validate() const;
    // The byte classes, one line each: the class number and its bytes as hex ranges.
    std::string DescribeClasses() const;

    // For tests and diagnostics.
    size_t StateCount() const { return States.size(); }
    uint64_t Rebuilds() const { return RebuildCount; }
    // Caps the table (for tests of the rebuild); the default suits real searches.
    void SetBudget(size_t entries) { Budget = entries; }

  private:
    struct TState {
        std::vector<int> Set;      // DFA states of the attempts in progress, sorted
        int16_t PendingLead = -1;  // the class of a lead byte waiting for its second byte
        bool AfterCr = false;      // just after a CR: an LF here ends no line
    };

    static bool ReadsAlone(unsigned char b);
    static void AddByte(ByteScan::TByteSet& set, unsigned char b);
    void AddFirstBytes(ByteScan::TByteSet& set, int state) const;
    void MakeClasses();
    void MakeFixedStates();
    int32_t RowOf(TState state);
    // All attempts and a new one at this character, on the code; Match when one matches.
    int32_t Advance(const std::vector<int>& set, uint16_t code);

    const TPatternFacts& Facts;
    std::array<uint8_t, 256> ClassOf{};
    std::vector<uint8_t> Representative;  // a byte of each class (the blank for its class)
    int32_t Width = 0;
    std::vector<TState> States;
    std::unordered_map<std::string, int32_t> RowByKey;
    std::vector<int32_t> Rows;
    std::vector<int> LineStartSet;
    int32_t AfterCrRow = 0;
    int32_t IdleRow = 0;
    ByteScan::TCharStarts Escapes;
    size_t Budget = size_t{1} << 18;  // entries: 1 MB per pattern at most
    uint64_t RebuildCount = 0;
};
