// Automata: NFA and DFA construction, NextState and the literal form, as tables of
// pattern -> dump, plus a cross-check of the DFA against a reference matcher. Runs on every
// system; the dumps through the built sjre are in regex_automata_posix_test.cpp, part of the same
// test program on Linux.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>
#include <stdexcept>

#include "cli/SjreCommands.h"
#include "platform/Exceptions.h"
#include "regex/Dfa.h"
#include "regex/Messages.h"
#include "regex/Nfa.h"
#include "regex/Parser.h"
#include "regex/RegExpError.h"

namespace {

// Fills the options with the command and grep flag and returns what RunSjreCommand wrote. Parser
// errors are not caught here, so a bad pattern fails the calling test.
std::string Dump(const std::string& command, const std::string& pattern, bool grep) {
    TSjreOptions options;
    options.Command = command;
    options.Grep = grep;
    std::string out;
    RunSjreCommand(options, pattern, out);
    return out;
}

// A compiled pattern kept whole for walking.
struct Compiled {
    // The members are built in declaration order: Parser, Nfa, then Dfa. The comma expressions run
    // Parser.Run() before the NFA reads the parser, and Nfa.Run() before the DFA reads the NFA.
    // head and tail are the codes that line-start and line-end anchors turn into; the dumps show
    // 10 as 000A.
    explicit Compiled(const std::string& pattern, uint16_t head = 10, uint16_t tail = 10)
        : Parser(pattern), Nfa((Parser.Run(), Parser), head, tail), Dfa((Nfa.Run(), Nfa)) {
        Dfa.Run();
    }
    // True when the DFA, started at the first code, reaches an accepting state somewhere.
    bool MatchesPrefixOf(const std::vector<uint16_t>& codes) const {
        const RE_DFAState_t* state = Dfa.InitialState;
        for (uint16_t c : codes) {
            state = TRE_DFA::NextState(state, c);
            if (state == nullptr) return false;
            if (state->Accepting) return true;
        }
        return false;
    }
    // Each byte goes in as an unsigned code, so bytes above 0x7F become 0x80 to 0xFF. The text
    // matches only if the walk ends in an accepting state.
    bool FullMatch(const std::string& text) const {
        const RE_DFAState_t* state = Dfa.InitialState;
        for (unsigned char c : text) {
            state = TRE_DFA::NextState(state, c);
            if (state == nullptr) return false;
        }
        return state->Accepting != 0;
    }
    TREParser Parser;
    TRE_NFA Nfa;
    TRE_DFA Dfa;
};

// One code per char, used here only with ASCII text.
std::vector<uint16_t> Codes(const std::string& s) {
    return std::vector<uint16_t>(s.begin(), s.end());
}

}  // namespace

// Each dump line reads "state: low-high>target" for every transition, with eps marking an empty
// move. State 1 is the exit state and never has transitions. For example, "ab" goes 0 -a-> 2 -b->
// 1. In grep mode, "^" and "$" at the pattern's ends read 000A, while a "^" or "$" in the middle
// reads its own character, 005E or 0024. Without grep, they read FFFD and FFFE.
TEST(Nfa, WorkedExamples) {
    struct Case {
        const char* pattern;
        bool grep;
        const char* dump;
    } cases[] = {
        {"", false, "0: eps>1\n1:\n"},
        {"ab", false, "0: 0061-0061>2\n1:\n2: 0062-0062>1\n"},
        {"a|b", false, "0: 0062-0062>1 0061-0061>1\n1:\n"},
        {"a*", false, "0: eps>2\n1:\n2: eps>1 0061-0061>3\n3: eps>2\n"},
        {"a?", false, "0: eps>1 0061-0061>1\n1:\n"},
        {"^a$", true, "0: 000A-000A>3\n1:\n2: 000A-000A>1\n3: 0061-0061>2\n"},
        {"a^b", true, "0: 0061-0061>3\n1:\n2: 0062-0062>1\n3: 005E-005E>2\n"},
        {"^", false, "0: FFFD-FFFD>1\n1:\n"},
        {"$", false, "0: FFFE-FFFE>1\n1:\n"},
        {"(^|a)b", true, "0: 0061-0061>2 000A-000A>2\n1:\n2: 0062-0062>1\n"},
        {"a$b", true, "0: 0061-0061>3\n1:\n2: 0062-0062>1\n3: 0024-0024>2\n"},
        {"^*", true, "0: eps>2\n1:\n2: eps>1 005E-005E>3\n3: eps>2\n"},
        {"^^a", true, "0: 000A-000A>3\n1:\n2: 0061-0061>1\n3: 005E-005E>2\n"},
        {"a$|b", true, "0: 0062-0062>1 0061-0061>2\n1:\n2: 000A-000A>1\n"},
        // x+ visits the shared operand twice and makes states for each occurrence
        {"x+", false, "0: 0078-0078>2\n1:\n2: eps>3\n3: eps>1 0078-0078>4\n4: eps>3\n"},
        // a class that leaves no character adds no transition
        {"[^\\x01-\\xFFFF]", false, "0:\n1:\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dump("nfa", c.pattern, c.grep), c.dump) << c.pattern;
}

// An anchor turns into the head or tail code only when nothing can stand on its outer side. "()^a"
// and "(^a)*" are not anchored, because an empty group or a repeat comes before the "^".
TEST(Nfa, HeadAndTailAnchorOnlyAtThePatternsEnds) {
    // Anchored: the "^" or "$" becomes the head or tail code (10); otherwise its own character.
    struct Case {
        const char* pattern;
        bool anchored;
    } cases[] = {
        {"^a", true},    {"a|^b", true},   {"(^a)b", true},  {"(a|^b)c", true}, {"a^b", false},
        {"x*^a", false}, {"(^a)*", false}, {"()^a", false},  {"a$", true},      {"a$|b", true},
        {"(a$)", true},  {"a$b", false},   {"(a$)*", false},
    };
    for (const auto& c : cases) {
        std::string nfa = Dump("nfa", c.pattern, true);
        EXPECT_EQ(nfa.find("000A-000A") != std::string::npos, c.anchored) << c.pattern << "\n"
                                                                          << nfa;
    }
}

// The test forces an out-of-range node kind after parsing. Run must throw a general Exception with
// a fixed message, not the parser's error type, so the fault is not reported as a pattern error.
TEST(Nfa, UnknownNodeKindIsAnInternalError) {
    TREParser parser("a");
    parser.Run();
    const_cast<RE_Node_t*>(parser.ParseTree().TopNode)->Kind = static_cast<RE_NodeKind_t>(42);
    TRE_NFA nfa(parser, 10, 10);
    try {
        nfa.Run();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "This cannot happen in TRE_NFA.GenerateStateList");
        EXPECT_EQ(dynamic_cast<const ERegExpParser*>(&e), nullptr);
    }
}

// "A" after a state number marks an accepting state. The last line says whether the whole DFA is
// one literal and, if so, spells its bytes, with \xNN for quote, backslash and control bytes. In
// grep mode the anchors' LF joins the literal, as in "\x0Aabc". Without grep, the "^" in
// "x^y|x[\x50-\x60]z" is code 005E, which lies inside 50-60. The range is therefore split into
// 50-5D, 5E and 5F-60, and state 3 reads either y or z.
TEST(Dfa, WorkedExamplesAndFurtherResults) {
    struct Case {
        const char* pattern;
        bool grep;
        const char* dump;
    } cases[] = {
        {"", false, "0 A:\nliteral: yes \"\"\n"},
        {"ab|ac", false, "0: 0061-0061>1\n1: 0062-0062>2 0063-0063>2\n2 A:\nliteral: no\n"},
        {"abc", false,
         "0: 0061-0061>1\n1: 0062-0062>2\n2: 0063-0063>3\n3 A:\nliteral: yes \"abc\"\n"},
        {"a*", false, "0 A: 0061-0061>1\n1 A: 0061-0061>1\nliteral: no\n"},
        {"a?", false, "0 A: 0061-0061>1\n1 A:\nliteral: no\n"},
        {"()*", false, "0 A:\nliteral: yes \"\"\n"},
        {"[ba]", false, "0: 0061-0061>1 0062-0062>1\n1 A:\nliteral: no\n"},
        {"a|a", false, "0: 0061-0061>1\n1 A:\nliteral: yes \"a\"\n"},
        {".", false, "0: 0001-0009>1 000B-000C>1 000E-FCFC>1\n1 A:\nliteral: no\n"},
        {"^abc", true,
         "0: 000A-000A>1\n1: 0061-0061>2\n2: 0062-0062>3\n3: 0063-0063>4\n4 A:\nliteral: yes "
         "\"\\x0Aabc\"\n"},
        {"abc$", true,
         "0: 0061-0061>1\n1: 0062-0062>2\n2: 0063-0063>3\n3: 000A-000A>4\n4 A:\nliteral: yes "
         "\"abc\\x0A\"\n"},
        {"\x82\xA0\"\\\\", false,
         "0: 82A0-82A0>1\n1: 0022-0022>2\n2: 005C-005C>3\n3 A:\nliteral: yes "
         "\"\\x82\\xA0\\x22\\x5C\"\n"},
        // Epsilon is no code: \xFFFF and \177777 match the code 0xFFFF only.
        {"\\xFFFF", false, "0: FFFF-FFFF>1\n1 A:\nliteral: yes \"\\xFF\"\n"},
        {"\\177777", false, "0: FFFF-FFFF>1\n1 A:\nliteral: yes \"\\xFF\"\n"},
        // A part that matches nothing leaves dead states and no literal.
        {"a[^\\x01-\\xFFFF]", false, "0: 0061-0061>1\n1:\nliteral: no\n"},
        {"x(ab)*[^\\x01-\\xFFFF]", false,
         "0: 0078-0078>1\n1: 0061-0061>2\n2: 0062-0062>3\n3: 0061-0061>2\nliteral: no\n"},
        // A "^" code inside a class range of the same state leads to both targets.
        {"x^y|x[\\x50-\\x60]z", false,
         "0: 0078-0078>1\n1: 0050-005D>2 005E-005E>3 005F-0060>2\n2: 007A-007A>4\n3: 0079-0079>4 "
         "007A-007A>4\n"
         "4 A:\nliteral: no\n"},
        {"(^b|[\\x01-\\x7f]c)", true,
         "0: 0001-0009>2 000A-000A>1 000B-0061>2 0062-0062>2 0063-0063>2 0064-007F>2\n1: "
         "0062-0062>3 0063-0063>3\n"
         "2: 0063-0063>3\n3 A:\nliteral: no\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dump("dfa", c.pattern, c.grep), c.dump) << c.pattern;
}

// The checks run on "(a|b)*abb". Every finished state has Visited set to -1. Accepting is -1
// exactly when the state's NFA set holds the exit state, and 0 otherwise. No two states share an
// NFA set. Each state's transitions are sorted and strictly apart.
TEST(Dfa, StatesAreUniqueAndAcceptingFollowsTheExitState) {
    Compiled c("(a|b)*abb");
    for (size_t i = 0; i < c.Dfa.StateList.size(); ++i) {
        const RE_DFAState_t& s = *c.Dfa.StateList[i];
        EXPECT_EQ(s.Visited, -1);
        EXPECT_EQ(s.Accepting, s.StateSet.Has(c.Nfa.ExitState) ? -1 : 0);
        for (size_t j = i + 1; j < c.Dfa.StateList.size(); ++j)
            EXPECT_FALSE(s.StateSet.Equals(c.Dfa.StateList[j]->StateSet));
        for (size_t k = 1; k < s.Transitions.size(); ++k)
            EXPECT_LT(s.Transitions[k - 1].High, s.Transitions[k].Low);
    }
}

// NextState scans the ranges in order and stops at the first range whose low end is above the
// code. Without transitions it returns null. With 0E-FCFC first, 0x24 lands in that range before
// the 24-24 entry. 0x0D is below the first low end, so it gets null. In the second list, 'b'
// passes the 'a' range and stops at 'c', so it also gets null.
TEST(Dfa, NextStateStopsAtTheFirstRangeAboveTheCode) {
    RE_DFAState_t a{TRE_NFAStateSet()}, b{TRE_NFAStateSet()}, s{TRE_NFAStateSet()};
    EXPECT_EQ(TRE_DFA::NextState(&s, 'x'), nullptr);
    s.Transitions = {{0x0E, 0xFCFC, &a}, {0x24, 0x24, &b}};
    EXPECT_EQ(TRE_DFA::NextState(&s, 0x24), &a);  // the earlier one wins
    EXPECT_EQ(TRE_DFA::NextState(&s, 0x0D), nullptr);
    EXPECT_EQ(TRE_DFA::NextState(&s, 0xFCFC), &a);
    EXPECT_EQ(TRE_DFA::NextState(&s, 0xFCFD), nullptr);
    s.Transitions = {{'a', 'a', &a}, {'c', 'c', &b}, {0x82A0, 0x82A0, &b}};
    EXPECT_EQ(TRE_DFA::NextState(&s, 'b'), nullptr);  // in the gap
    EXPECT_EQ(TRE_DFA::NextState(&s, 0x82A0), &b);    // two-byte codes sort above one-byte codes
    EXPECT_EQ(TRE_DFA::NextState(&s, 0x00A0), nullptr);
}

TEST(Dfa, OverlapSplittingMatchesBothAlternatives) {
    // The head and tail codes are moved off LF here. The "^" in mid-pattern is still a plain
    // character, so "x^y" and "x^z" must both match through the split range.
    Compiled caret("x^y|x[\\x50-\\x60]z", 0xFFFD, 0xFFFE);
    EXPECT_TRUE(caret.FullMatch("x^y"));
    EXPECT_TRUE(caret.FullMatch("x^z"));
    EXPECT_TRUE(caret.FullMatch("xPz"));
    EXPECT_FALSE(caret.FullMatch("xPy"));

    // With the default head code 10, an LF followed by b matches through the anchor. LF is also
    // inside the class range, so LF followed by c matches through the other branch.
    Compiled head("(^b|[\\x01-\\x7f]c)");
    EXPECT_TRUE(head.MatchesPrefixOf(Codes("\nb")));  // a line that begins with b
    EXPECT_TRUE(head.MatchesPrefixOf(Codes("\nc")));  // LF followed by c
    EXPECT_TRUE(head.MatchesPrefixOf(Codes("ac")));
    EXPECT_FALSE(head.MatchesPrefixOf(Codes("ab")));
}

// Patterns over a small alphabet against std::regex (ECMAScript), whole-string matches.
TEST(Dfa, AgreesWithAReferenceMatcherOnRandomPatterns) {
    // A fixed seed makes every pattern and text the same on each run.
    std::mt19937 random(75);
    auto atom = [&](auto& self, int depth) -> std::string {
        // Beyond depth 2 only the four leaf kinds can be picked, which ends the recursion.
        int k = random() % (depth > 2 ? 4 : 7);
        switch (k) {
            case 0:
                return "a";
            case 1:
                return "b";
            case 2:
                return "c";
            case 3:
                return random() % 2 ? "[ab]" : "[^a]";
            case 4:
                return "(" + self(self, depth + 1) + ")";
            case 5:
                return "(" + self(self, depth + 1) + "|" + self(self, depth + 1) + ")";
            default:
                return self(self, depth + 1) + self(self, depth + 1);
        }
    };
    // Two empty entries make "no postfix" twice as likely as each operator.
    const char* postfix[] = {"", "", "*", "+", "?"};
    for (int round = 0; round < 300; ++round) {
        std::string pattern;
        int parts = 1 + random() % 4;
        for (int p = 0; p < parts; ++p)
            pattern += "(" + atom(atom, 0) + ")" + postfix[random() % 5];
        Compiled ours(pattern);
        ASSERT_NO_THROW(ours.Dfa.Validate()) << pattern;
        // With regex_match, ECMAScript std::regex checks the whole string, as FullMatch does.
        // Texts are 0 to 6 characters drawn from a, b and c.
        std::regex reference(pattern, std::regex::ECMAScript);
        for (int t = 0; t < 40; ++t) {
            std::string text;
            int length = random() % 7;
            for (int i = 0; i < length; ++i) text += "abc"[random() % 3];
            ASSERT_EQ(ours.FullMatch(text), std::regex_match(text, reference))
                << pattern << " on \"" << text << "\"";
        }
    }
}

// Validate finds each broken invariant of a finished DFA: the patterns' own automata pass, and
// each fault made in one is named.
TEST(Dfa, ValidateNamesABrokenInvariant) {
    // Each fault changes one field of a freshly compiled "x(a|b|c)y", so faults never build on
    // each other. Validate must then throw a std::logic_error whose message contains the fault's
    // name.
    struct Fault {
        const char* Name;
        std::function<void(TRE_DFA&)> Break;
    } faults[] = {
        {"transitions out of order",
         [](TRE_DFA& dfa) {
             auto& ts = dfa.StateList[1]->Transitions;
             std::swap(ts.front(), ts.back());
         }},
        {"ranges overlap", [](TRE_DFA& dfa) { dfa.StateList[1]->Transitions[0].High = 0xFFFF; }},
        {"not visited", [](TRE_DFA& dfa) { dfa.StateList[1]->Visited = 0; }},
        {"no state of the DFA",
         [](TRE_DFA& dfa) {
             // The stranger state is static so the pointer stays valid after the lambda returns.
             // It is not in StateList.
             static RE_DFAState_t stranger{TRE_NFAStateSet()};
             dfa.StateList[0]->Transitions[0].ToState = &stranger;
         }},
        {"the initial state is not the first", [](TRE_DFA& dfa) { dfa.InitialState = nullptr; }},
        {"is another's too",
         [](TRE_DFA& dfa) { dfa.StateList[2]->StateSet = dfa.StateList[1]->StateSet; }},
    };
    for (const Fault& fault : faults) {
        Compiled compiled("x(a|b|c)y");
        ASSERT_NO_THROW(compiled.Dfa.Validate());
        fault.Break(compiled.Dfa);
        try {
            compiled.Dfa.Validate();
            ADD_FAILURE() << fault.Name << ": not found";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(fault.Name), std::string::npos)
                << fault.Name << ": " << e.what();
        }
    }
}

// sjre plan: the grep's strategy for the pattern, the required literals and the byte classes.
TEST(Plan, StrategyLiteralsAndClasses) {
    // Each listed text only has to appear somewhere in the plan output, in any order. For example,
    // "qz|zq" must use a prefilter on both literals and mark that choice as chosen.
    struct Case {
        const char* Pattern;
        std::vector<std::string> Lines;  // texts the plan must hold
    } cases[] = {
        {"ab", {"strategy: literal [ab]\n", "required literal sets: 0\n"}},
        {"xyz$", {"strategy: literal [xyz] at line ends\n"}},
        {"qz|zq", {"strategy: prefilter [qz] [zq]\n", " [qz] [zq] (chosen)\n", "byte classes: "}},
        {"[0-9]+", {"strategy: automaton\n", "required literal sets: 0\n", " 30-39\n"}},
        {"^", {"strategy: every line\n"}},
        {"a\\nb", {"strategy: reference (a match can read past a line end)\n", "line-local: no"}},
        {"(a|b)*a(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)(a|b)"
         "(a|b)(a|b)(a|b)(a|b)",
         {"strategy: lazy"}},
    };
    for (const Case& c : cases) {
        const std::string plan = Dump("plan", c.Pattern, true);
        for (const std::string& line : c.Lines)
            EXPECT_NE(plan.find(line), std::string::npos)
                << c.Pattern << " lacks " << line << " in\n"
                << plan;
    }
}
