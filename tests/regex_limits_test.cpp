// Large patterns through every stage: what compiles (and into what), what the limits refuse
// (with which message and where), deep structures through the dumps, and the preprocessor's
// entry index against the order a scan of every entry gives. Big patterns are made here, not
// stored. The time bound only catches a runaway; the figures are bench/compile_pattern's.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "cli/SjreCommands.h"
#include "grep/Grep.h"
#include "regex/Dump.h"
#include "regex/Messages.h"
#include "regex/PreProcessor.h"
#include "regex/RegExpError.h"
#include "tests/BigPatterns.h"

namespace {

constexpr double RunawaySeconds = 60;

// Distinct two-byte codes: every lead byte with every trail byte 0x40..0xFC but 0x7F.
std::string TwoByteCodes(size_t n) {
    std::string s;
    for (unsigned lead = 0x81; lead <= 0xFC && n > 0; ++lead) {
        if (lead == 0xA0) lead = 0xE0;  // 0xA0..0xDF are one-byte characters
        for (unsigned trail = 0x40; trail <= 0xFC && n > 0; ++trail) {
            if (trail == 0x7F) continue;
            s += static_cast<char>(lead);
            s += static_cast<char>(trail);
            --n;
        }
    }
    return s;
}

double SecondsOf(const std::function<void()>& work) {
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Walks(const TRE_DFA& dfa, const std::string& text) {
    const RE_DFAState_t* state = dfa.InitialState;
    for (unsigned char c : text) {
        state = TRE_DFA::NextState(state, c);
        if (state == nullptr) return false;
    }
    return state->Accepting != 0;
}

}  // namespace

TEST(Limits, LargePatternsCompileNearLinearly) {
    struct Case {
        const char* name;
        std::string pattern;
        size_t states;
    } cases[] = {
        {"literal of 100,000 characters", Letters(100000), 100001},
        {"class of 100,000 letters", "[" + Letters(100000) + "]", 2},
        {"negated class of 10,000 two-byte codes", "[^" + TwoByteCodes(10000) + "]", 2},
        {"literal of 10,000 two-byte codes", TwoByteCodes(10000), 10001},
        {"\"a|\" 65,000 times", Repeat("a|", 65000), 2},
        {"nesting depth 100,000", Repeat("(", 100000) + "a" + Repeat(")", 100000), 2},
        {"10,000 words", Words(10000), 0},
    };
    for (const auto& c : cases) {
        TGrep grep(nullptr);
        double seconds = SecondsOf([&] { grep.SetRegExp(c.pattern); });
        EXPECT_LT(seconds, RunawaySeconds) << c.name;
        if (c.states > 0) {
            EXPECT_EQ(grep.CurrentDFA().StateList.size(), c.states) << c.name;
        }
    }

    TGrep literal(nullptr);
    literal.SetRegExp(Letters(100000));
    EXPECT_TRUE(literal.IsLiteral());
    EXPECT_EQ(literal.LiteralText(), Letters(100000));

    TGrep words(nullptr);
    words.SetRegExp(Words(10000));
    EXPECT_TRUE(Walks(words.CurrentDFA(), Letters(3, 0)));
    EXPECT_TRUE(Walks(words.CurrentDFA(), Letters(3 + 9999 % 8, 9999)));
    EXPECT_FALSE(Walks(words.CurrentDFA(), "zzzzzzzzzzzz"));
}

TEST(Limits, PatternsPastALimitAreRefusedWithAClearError) {
    const size_t mebibyte = 1 << 20;
    struct Case {
        const char* name;
        std::string pattern;
        const char* message;
        bool atEnd;  // the position is the pattern's length + 1, else a place inside it
        TRegExpLimit limit;
    } cases[] = {
        {"literal of 1 MiB: too many DFA states", Letters(mebibyte), msg::PatternTooComplex, true,
         TRegExpLimit::DfaStates},
        {"(a|b)*a(a|b)x20: too many DFA states", "(a|b)*a" + Repeat("(a|b)", 20),
         msg::PatternTooComplex, true, TRegExpLimit::DfaStates},
        {"wide exploding sets: too many steps",
         "(a|b)*a" + Repeat("(a|b)" + Repeat("(y?)", 50), 20), msg::PatternTooComplex, true,
         TRegExpLimit::DfaSteps},
        {"1,000,000 dots: too many tree nodes", Repeat(".", 1000000), msg::PatternTooLong, false,
         TRegExpLimit::TreeNodes},
        {"\"+\" nested 40 deep: its walk doubles at each level",
         Repeat("(", 40) + "a" + Repeat(")+", 40), msg::PatternTooComplex, true,
         TRegExpLimit::TreeVisits},
        {"thousands of crossing ranges: too much splitting",
         [] {
             std::string s = "[";
             for (int i = 1; i < 8000; i += 5) {
                 char range[32];
                 std::snprintf(range, sizeof range, "\\x%X-\\x%X", i, i + 20000);
                 s += range;
             }
             return s + "]";
         }(),
         msg::PatternTooComplex, true, TRegExpLimit::LeafSplitSteps},
    };
    for (const auto& c : cases) {
        TGrep grep(nullptr);
        grep.SearchLazilyWhenTooLarge = false;  // the complete DFA or nothing, as sjre dfa has it
        grep.DfaBudget = TDfaBudget();
        grep.SetRegExp("abc");
        double seconds = SecondsOf([&] {
            try {
                grep.SetRegExp(c.pattern);
                ADD_FAILURE() << c.name << ": compiled";
            } catch (const ERegExpTooLarge& e) {
                EXPECT_STREQ(e.what(), c.message) << c.name;
                EXPECT_EQ(e.Limit, c.limit) << c.name;
                auto end = static_cast<int32_t>(c.pattern.size()) + 1;
                if (c.atEnd) {
                    EXPECT_EQ(e.ErrorPos, end) << c.name;
                } else {
                    EXPECT_GT(e.ErrorPos, 1) << c.name;
                    EXPECT_LT(e.ErrorPos, end) << c.name;
                }
            }
        });
        EXPECT_LT(seconds, RunawaySeconds) << c.name;
        // A limit is a compile error like any other: the empty pattern is current again.
        EXPECT_EQ(grep.RegExp(), "") << c.name;
        EXPECT_TRUE(grep.IsLiteral() && grep.LiteralText().empty()) << c.name;
    }
}

// A grep does not refuse a pattern for the size of its complete DFA: it searches it lazily.
// The tree's limits stay.
TEST(Limits, TheGrepTakesPatternsOverTheDfaBudget) {
    for (const std::string& pattern : {Letters(1 << 20), "(a|b)*a" + Repeat("(a|b)", 20),
                                       "(a|b)*a" + Repeat("(a|b)" + Repeat("(y?)", 50), 20)}) {
        TGrep grep(nullptr);
        double seconds = SecondsOf([&] { grep.SetRegExp(pattern); });
        EXPECT_LT(seconds, RunawaySeconds);
        EXPECT_NE(grep.CurrentDFA().Lazy, nullptr);
        EXPECT_FALSE(grep.IsLiteral());
    }
    TGrep grep(nullptr);
    EXPECT_THROW(grep.SetRegExp(Repeat(".", 1000000)), ERegExpTooLarge);
}

TEST(Limits, DeepTreesGoThroughEveryDump) {
    const std::string nested = Repeat("(", 100000) + "ab" + Repeat(")", 100000);
    const std::string literal = Letters(60000);
    const uint16_t last = static_cast<unsigned char>(literal.back());
    for (const auto& [pattern, tail] : {std::pair{nested, std::string("cat(0061-0061,0062-0062)")},
                                        std::pair{literal, "," + FormatRange(last, last) + ")"}}) {
        for (const char* command : {"tokens", "tree", "nfa", "dfa"}) {
            TSjreOptions options;
            options.Command = command;
            std::string out;
            RunSjreCommand(options, pattern, out);
            EXPECT_FALSE(out.empty()) << command;
            if (std::string(command) == "tree") {
                std::string top = out.substr(0, out.find('\n'));
                EXPECT_EQ(top.substr(top.size() - tail.size()), tail);
            }
        }
    }
}

// The nesting that the explicit stack replaces recursion for, with its errors in the same
// places as before.
TEST(Limits, DeepNestingErrorsKeepTheirPlaces) {
    struct Case {
        std::string pattern;
        const char* message;
        int32_t position;
    } cases[] = {
        {Repeat("(", 100000) + "a", msg::RightParenNeeded, 100002},
        {"a" + Repeat(")", 100000), msg::ExtraCharacters, 3},
        {Repeat("(", 50000) + "*" + Repeat(")", 50000), msg::CharOrLeftParenNeeded, 50002},
        {Repeat("(a|", 50000) + "b]" + Repeat(")", 50000), msg::CharOrLeftParenNeeded, 150003},
    };
    for (const auto& c : cases) {
        TGrep grep(nullptr);
        try {
            grep.SetRegExp(c.pattern);
            ADD_FAILURE() << c.position;
        } catch (const ERegExpParser& e) {
            EXPECT_STREQ(e.what(), c.message);
            EXPECT_EQ(e.ErrorPos, c.position);
        }
    }
}

// The preprocessor tries only the entries that begin with a place's code, but in the order of
// a scan of all of them: the first dictionary, group and entry that match win, and an entry
// whose first character cannot be read (a lone lead byte) raises exactly where a scan of every
// entry would reach it.
TEST(Limits, PreprocessorEntryIndexKeepsTheOrderOfAFullScan) {
    const TDictionary first = {{"b", "B"}, {"\x82", "x"}, {"ab", "AB"}, {"a", "A"}};
    const TDictionary second = {{"a", "1"}};
    struct Case {
        const char* pattern;
        const char* expanded;  // null: raises the lone-lead-byte error
    } cases[] = {
        {"b", "(b|B)"},        // group 0 comes before the unreadable entry
        {"(b)*", "((b|B))*"},  //
        {"a", nullptr},        // the unreadable entry comes before "ab" and "a"
        {"c", nullptr},        // and before the end of the list
        {"[ab]", "[ab]"},      // no run of plain characters: no entry is tried
    };
    for (const auto& c : cases) {
        TREPreProcessor preprocessor;
        preprocessor.UseFuzzyCharDic = true;
        preprocessor.FuzzyCharDicList = {&first, &second};
        preprocessor.SetText(c.pattern);
        if (c.expanded == nullptr) {
            EXPECT_THROW(preprocessor.Process(), ERegExpParser) << c.pattern;
        } else {
            preprocessor.Process();
            EXPECT_EQ(preprocessor.ProcessedRegExp(), c.expanded) << c.pattern;
        }
    }

    // Without the unreadable entry, the longer "ab" of the earlier group wins over "a", and
    // the first dictionary over the second.
    const TDictionary readable = {{"ab", "AB"}, {"a", "A"}};
    TREPreProcessor preprocessor;
    preprocessor.UseFuzzyCharDic = true;
    preprocessor.FuzzyCharDicList = {&readable, &second};
    preprocessor.SetText("abac");
    preprocessor.Process();
    EXPECT_EQ(preprocessor.ProcessedRegExp(), "(ab|AB)(a|A)c");
}
