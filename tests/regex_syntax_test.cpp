// grep's syntaxes in the engine (-E and -G): intervals, named classes, \w \W \s \S, POSIX
// brackets, the basic syntax's escaped operators; what is refused and where; the construct that
// earns the own syntax's warning; and the class tables against -w's word characters.
#include <gtest/gtest.h>

#include "grep/Grep.h"
#include "grep/LineMatcher.h"
#include "regex/CharClasses.h"
#include "regex/Messages.h"
#include "regex/RegExpError.h"
#include "regex/Scanner.h"
#include "tests/TestSupport.h"

namespace {

TRegExpOptions SyntaxOf(char letter) {
    TRegExpOptions options;
    options.Syntax = letter == 'E'   ? TRegExpSyntax::Extended
                     : letter == 'G' ? TRegExpSyntax::Basic
                                     : TRegExpSyntax::Own;
    return options;
}

std::string Spans(TGrep& grep, const std::string& line) {
    TLineMatcher matcher(grep.CurrentDFAShared(), false);
    std::string spans;
    for (const TMatchSpan& span : matcher.Spans(line))
        spans += (spans.empty() ? "" : "|") + line.substr(span.Begin, span.End - span.Begin);
    return spans;
}

}  // namespace

TEST(GrepSyntax, MatchesAsGrepReadsThePattern) {
    struct Case {
        char Syntax;          // E, G, or O (own)
        const char* Pattern;  // UTF-8
        const char* Line;
        const char* Spans;
    };
    const std::vector<Case> cases = {
        {'E', "[0-9]{3}-[0-9]{4}", "〒123-4567 12-3456", "123-4567"},
        {'E', "a{2}", "a aa aaa", "aa|aa"},
        {'E', "a{2,}", "a aa aaaa", "aa|aaaa"},
        {'E', "a{,2}b", "b ab aaab", "b|ab|aab"},
        {'E', "(ab){1,2}c", "abc ababc abababc", "abc|ababc|ababc"},
        {'E', "会{2}", "会会議", "会会"},
        {'E', "a{0}b", "ab", "b"},
        {'E', "a{", "a{", "a{"},  // no interval: the characters
        {'E', "a{x}", "a{x}", "a{x}"},
        {'E', "a+?", "aaa", "aaa"},  // operators follow each other
        {'E', "\\w+", "foo_1 会議、テスト", "foo_1|会議|テスト"},
        {'E', "\\W", "a、b", "、"},
        {'E', "foo\\s+bar", "foo  bar foo　bar", "foo  bar|foo　bar"},
        {'E', "\\S+", " ab ", "ab"},
        {'E', "[[:digit:]]+", "12１２", "12"},
        {'E', "[[:alpha:]]+", "ab1会議ア", "ab|会議ア"},
        {'E', "[[:alnum:]_]+", "a_1 ＡＢ１", "a_1|ＡＢ１"},
        {'E', "[[:upper:]]", "aBｃＤ", "B|Ｄ"},
        {'E', "[[:space:]]", "a b　c", " |　"},
        {'E', "[[:punct:]]", "a,b。", ",|。"},
        {'E', "[^[:digit:]]", "1a2", "a"},
        {'E', "[]a]", "]b", "]"},        // "]" first is a member
        {'E', "[\\n]", "\\ n", "\\|n"},  // a backslash is itself inside brackets
        {'E', "\\x41", "A", "A"},        // the own escapes stay
        {'E', "表\\.", "表.", "表."},    // the second byte of 表 is "\": it stays the character's
        {'G', "a\\{2\\}", "aa a{2}", "aa"},
        {'G', "a{2}", "aa a{2}", "a{2}"},
        {'G', "a\\|b", "a|b", "a|b"},
        {'G', "a|b", "a|b", "a|b"},
        {'G', "\\(ab\\)*c", "ababc", "ababc"},
        {'G', "(ab)", "(ab)", "(ab)"},
        {'G', "a\\+", "aaa", "aaa"},
        {'G', "a+", "aa+", "a+"},
        {'G', "ab\\?c", "ac abc", "ac|abc"},
        {'G', "*a", "*a", "*a"},  // nothing to repeat: the character
        {'G', "\\(*a\\)", "*a", "*a"},
        {'O', "a{2}", "aa a{2}", "a{2}"},  // the own syntax is unchanged
        {'O', "[\\n]", "\\ n", ""},
    };
    for (const Case& c : cases) {
        TGrep grep(nullptr);
        grep.Options = SyntaxOf(c.Syntax);
        grep.SetRegExp(Sj(c.Pattern));
        EXPECT_EQ(Cp932ToUtf8(Spans(grep, Sj(c.Line))), c.Spans)
            << c.Syntax << " " << c.Pattern << " in " << c.Line;
    }
}

// The fuzzy dictionary expands characters only: grep's operators stay operators, and in the
// basic syntax the groups it writes are the basic syntax's.
TEST(GrepSyntax, FuzzyExpansionKeepsGrepsOperators) {
    struct Case {
        char Syntax;
        const char* Pattern;
        const char* Line;
        const char* Spans;
    };
    const std::vector<Case> cases = {
        {'E', "[0-9]{3}", "12 345", "345"}, {'E', "1{2}", "1１ 11", "1１|11"},
        {'E', "\\w+", "ab", "ab"},          {'E', "[[:digit:]]+", "12", "12"},
        {'G', "a\\(b\\)", "ａｂ", "ａｂ"},  {'G', "(a)", "（ａ）", "（ａ）"},
        {'G', "a*", "aａa", "aａa"},        {'G', "a\\|b", "ｂ", "ｂ"},
    };
    for (const Case& c : cases) {
        TGrep grep(nullptr);
        grep.Options = SyntaxOf(c.Syntax);
        grep.SetUseFuzzyCharDic(true);
        grep.SetRegExp(Sj(c.Pattern));
        EXPECT_EQ(Cp932ToUtf8(Spans(grep, Sj(c.Line))), c.Spans)
            << c.Syntax << " " << c.Pattern << " in " << c.Line;
    }
}

// With ignored case the named classes fold as the letters do.
TEST(GrepSyntax, NamedClassesFoldWithIgnoredCase) {
    TGrep grep(nullptr);
    grep.Options = SyntaxOf('E');
    grep.Options.IgnoreCase = true;
    grep.SetRegExp("[[:upper:]]+");
    EXPECT_EQ(Spans(grep, "aB1"), "aB");
}

TEST(GrepSyntax, RefusesWhatItCannotMeanAndSaysWhere) {
    struct Case {
        char Syntax;
        const char* Pattern;
        const char* Message;
        int32_t Place;
    };
    const std::vector<Case> cases = {
        {'E', "\\bfoo", msg::WordAnchorUnsupported, 1},
        {'E', "foo\\>", msg::WordAnchorUnsupported, 4},
        {'E', "(a)\\1", msg::BackReference, 4},
        {'G', "\\(a\\)\\2", msg::BackReference, 6},
        {'E', "a{3,2}", msg::BadInterval, 2},
        {'E', "a{40000}", msg::BadInterval, 2},
        {'G', "a\\{2", msg::BadInterval, 2},
        {'E', "[[:digits:]]", msg::BadClassName, 2},
        {'E', "[[:digit:]", msg::RightBracketNeeded, 11},
        {'E', "a\\", msg::CharNeededAfterBackslash, 3},
    };
    for (const Case& c : cases) {
        TGrep grep(nullptr);
        grep.Options = SyntaxOf(c.Syntax);
        try {
            grep.SetRegExp(c.Pattern);
            ADD_FAILURE() << c.Pattern << " compiled";
        } catch (const ERegExpParser& e) {
            EXPECT_EQ(std::string(e.what()), c.Message) << c.Pattern;
            EXPECT_EQ(e.TypedPos, c.Place) << c.Pattern;
        }
    }
}

// A long interval compiles: it is a chain of the operand, and the search stays within budget by
// making the automaton lazily when the complete one would be too large.
TEST(GrepSyntax, LongIntervalsCompile) {
    TGrep grep(nullptr);
    grep.Options = SyntaxOf('E');
    grep.SearchLazilyWhenTooLarge = true;
    grep.SetRegExp("[a-z]{1,1000}x");
    const std::string line = std::string(999, 'a') + "x";
    EXPECT_EQ(Spans(grep, line), line);
    grep.SetRegExp("(a|b)*a[ab]{20}");
    EXPECT_EQ(Spans(grep, "b" + std::string(21, 'a')), "b" + std::string(21, 'a'));
}

TEST(GrepSyntax, OwnSyntaxWarnsOfGrepOnlyConstructs) {
    struct Case {
        const char* Pattern;
        const char* Construct;
    };
    const std::vector<Case> cases = {
        {"[0-9]{3}", "{3}"},   {"a{2,3}b", "{2,3}"}, {"\\bfoo", "\\b"},
        {"foo\\s+bar", "\\s"}, {"\\w", "\\w"},       {"[[:digit:]]", "[:digit:]"},
        {"{2}", ""},           {"(x|{2})", ""},      {"a{x}", ""},
        {"\\\\w", ""},         {"表w", ""},          {"a.b", ""},
        {"[\\w]", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GrepOnlyConstruct(Sj(c.Pattern)), Sj(c.Construct)) << c.Pattern;
}

// \w is -w's word character, code for code.
TEST(CharClasses, WordCharactersAreThoseOfWordMatching) {
    const auto& ranges = WordCharRanges();
    for (uint32_t code = 1; code <= 0xFFFF; ++code) {
        bool inRanges = false;
        for (const TCodeRange& r : ranges) inRanges = inRanges || (code >= r.Low && code <= r.High);
        ASSERT_EQ(inRanges, IsWordCode(static_cast<uint16_t>(code))) << std::hex << code;
    }
}

TEST(CharClasses, EveryNameOfGrepIsKnown) {
    std::vector<TCodeRange> ranges;
    for (const char* name : {"alpha", "digit", "alnum", "upper", "lower", "space", "blank", "punct",
                             "cntrl", "print", "graph", "xdigit"}) {
        EXPECT_TRUE(NamedClassRanges(name, ranges)) << name;
        EXPECT_FALSE(ranges.empty()) << name;
    }
    EXPECT_FALSE(NamedClassRanges("digits", ranges));
}
