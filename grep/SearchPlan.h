// The fast search's plan for one compiled pattern, made when the grep compiles the pattern and
// kept with it, const from then on and shared by every thread that searches the pattern: the
// facts read off its DFA, the strategy, the literals to look for and the byte automaton's fixed
// part (its classes and fixed states). The rows that grow while a search reads are in a copy of
// that seed owned by one searcher (TGrep's search cache), never in the plan.
//
// Strategies:
//  - Literal: the pattern is a fixed string that a file spells in exactly its bytes (perhaps
//    with "$" after it): the search looks for the bytes, and a hit that starts a character
//    (and, with "$", ends its line) is a match. No attempt that reads past a line end can
//    match such a string, so the lines that end in a lead byte need no care.
//  - Prefilter: a set of literals of which every match contains one (RequiredLiterals.h) is
//    rare enough; the search looks for them and runs the byte automaton only over the lines
//    where one turns up (and over the lines before it that end in a lead byte).
//  - Automaton: the byte automaton runs over every line; while no attempt is in progress it
//    skips ahead to the next byte that can start one.
//  - EveryLine: the attempt that starts at a line end matches at once ("^" or "$" alone, "x*$"):
//    the grep reports every line, each report leaving the main cursor on the line end that the
//    next line's first attempt reads.
//  - Reference: the pattern is not line-local (an attempt could read past a line end): the
//    grep's own routines search, through the line reader.
// The choice per pattern is tested in tests/grep_fast_test.cpp (StrategyPerPattern).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "grep/ByteDfa.h"
#include "grep/ByteScan.h"
#include "grep/PatternFacts.h"
#include "regex/Dfa.h"

class TSearchPlan {
  public:
    enum class TStrategy { Literal, Prefilter, Automaton, EveryLine, Reference };

    // The plan kept with the compiled pattern; null for a pattern the grep did not compile (or
    // that is searched lazily).
    static const TSearchPlan* Of(const TRE_DFA& dfa) { return dfa.SearchPlan.get(); }

    explicit TSearchPlan(const TRE_DFA& dfa);
    TSearchPlan(const TSearchPlan&) = delete;
    TSearchPlan& operator=(const TSearchPlan&) = delete;

    TStrategy Strategy() const { return Chosen; }
    const TPatternFacts& Facts() const { return PatternFacts; }
    // The literals of the prefilter, a match contains at least one of them; the one literal of
    // the Literal strategy.
    const std::vector<ByteScan::TLiteralFinder>& Literals() const { return Needles; }
    // With the Literal strategy: the literal must end its line.
    bool LiteralEndsLine() const { return EndsLine; }
    // The byte automaton as made at compile time (fixed states only); null with the Literal,
    // EveryLine and Reference strategies. A searcher searches with a copy of its own.
    const TByteDfa* AutomatonSeed() const { return Bytes.get(); }
    // Whether the automaton skips ahead from its idle state to the next byte that can start an
    // attempt (it pays only while such bytes are rare). The idle state's escapes never change
    // as the automaton grows, so this is decided once.
    bool SkipsFromIdle() const { return SkipFromIdle; }
    // A line for diagnostics: the strategy and why.
    std::string Describe() const;
    // What sjre plan prints: the strategy, the pattern's facts, every set of required literals
    // with its estimated share of positions (the chosen one marked), and the byte classes.
    std::string Dump() const;

  private:
    TPatternFacts PatternFacts;
    TStrategy Chosen = TStrategy::Reference;
    std::vector<ByteScan::TLiteralFinder> Needles;
    std::vector<std::vector<std::string>> LiteralSets;  // every set found, for Dump
    bool EndsLine = false;
    std::unique_ptr<const TByteDfa> Bytes;
    bool SkipFromIdle = false;
};
