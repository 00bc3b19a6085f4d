// The regular-expression component (cache, fall-back) and the grep component (both search
// routines, their agreement, cancel, handlers, odd files).
#include "grep/Grep.h"

#include <gtest/gtest.h>

#include "grep/LineMatcher.h"
#include "grep/TxtFile.h"
#include "platform/Application.h"
#include "regex/RegExpError.h"
#include "tests/GrepReports.h"
#include "tests/TestSupport.h"

namespace {

class GrepTest : public TempDirTest {
  protected:
    Reports Search(const std::string& pattern, const std::string& file = "f.txt") {
        grep.SetRegExp(pattern);
        return Run([&] { grep.Grep(file); });
    }
    template <typename F>
    Reports Run(F search) {
        return CollectReports(grep, search);
    }
    TGrep grep{nullptr};
};

class CountingGrep : public TGrep {
  public:
    using TGrep::TGrep;
    void Compile(const std::string& processed) override {
        ++Compiles;
        TGrep::Compile(processed);
    }
    int Compiles = 0;
};

}  // namespace

TEST(RegularExpression, StartsWithTheEmptyPatternAndHeadTailCodes) {
    TRegularExpression re(nullptr);
    EXPECT_EQ(re.RegExp(), "");
    EXPECT_EQ(re.CacheCount(), 1u);
    EXPECT_TRUE(re.IsLiteral());
    EXPECT_EQ(re.LiteralText(), "");
    EXPECT_EQ(re.LineHeadCode(), 0xFFFD);
    EXPECT_EQ(re.LineTailCode(), 0xFFFE);
    re.SetRegExp("^a$");
    EXPECT_EQ(re.LiteralText(),
              "\xFD"
              "a\xFE");  // 0xFF is no lead byte: dropped
    EXPECT_EQ(re.CurrentDFA().LiteralCodes, (std::vector<uint16_t>{0xFFFD, 'a', 0xFFFE}));
}

TEST(RegularExpression, CachesCompiledPatterns) {
    CountingGrep re(nullptr);
    re.SetRegExp("");
    EXPECT_EQ(re.CurrentCacheIndex(), 0);
    EXPECT_EQ(re.Compiles, 0);
    re.SetRegExp("abc");
    re.SetRegExp("def");
    re.SetRegExp("abc");
    EXPECT_EQ(re.Compiles, 2);
    EXPECT_EQ(re.CurrentCacheIndex(), 2);  // found where it now stands, not moved
    EXPECT_EQ(re.CacheKey(1), "def");
    EXPECT_EQ(re.RegExp(), "abc");
}

TEST(RegularExpression, EvictsTheOldestOfThirty) {
    TRegularExpression re(nullptr);
    for (int i = 1; i <= 29; ++i) re.SetRegExp("p" + std::to_string(i));
    ASSERT_EQ(re.CacheCount(), 30u);
    EXPECT_EQ(re.CacheKey(29), "p1");
    re.SetRegExp("new");
    EXPECT_EQ(re.CacheCount(), 30u);
    EXPECT_EQ(re.CacheKey(1), "new");
    EXPECT_EQ(re.CacheKey(29), "p2");
    EXPECT_EQ(re.CacheKey(0), "");
}

TEST(RegularExpression, SyntaxErrorFallsBackToTheEmptyPattern) {
    TRegularExpression re(nullptr);
    re.SetRegExp("xyz");
    try {
        re.SetRegExp("a(");
        FAIL();
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.ErrorPos, 3);
    }
    EXPECT_EQ(re.RegExp(), "");
    EXPECT_EQ(re.CurrentCacheIndex(), 0);
    EXPECT_TRUE(re.IsLiteral());
    EXPECT_EQ(re.LiteralText(), "");
    EXPECT_EQ(re.CacheCount(), 2u);  // "xyz" stays; the failed entry is gone

    for (int i = 1; i <= 28; ++i) re.SetRegExp("p" + std::to_string(i));
    ASSERT_EQ(re.CacheCount(), 30u);
    EXPECT_THROW(re.SetRegExp("(b"), ERegExpParser);
    EXPECT_EQ(re.CacheCount(), 29u);  // the evicted entry went too
}

TEST(RegularExpression, PreprocessorErrorsLeaveEverythingAsItWas) {
    TGrep grep(nullptr);
    grep.SetRegExp("abc");
    grep.SetUseFuzzyCharDic(true);
    size_t entries = grep.CacheCount();
    EXPECT_THROW(grep.SetRegExp("[abc"), ERegExpParser);
    EXPECT_EQ(grep.RegExp(), "abc");
    EXPECT_EQ(grep.CacheCount(), entries);
    EXPECT_FALSE(grep.IsLiteral());  // still the expanded "abc"
}

TEST(RegularExpression, TextsWithOneExpansionShareAnEntry) {
    TGrep grep(nullptr);
    grep.SetUseFuzzyCharDic(true);
    grep.SetRegExp("a");
    grep.SetRegExp(Sj("ａ"));
    EXPECT_EQ(grep.CacheCount(), 2u);
    EXPECT_EQ(grep.RegExp(), Sj("ａ"));
}

TEST_F(GrepTest, ReportsEachMatchingLineOnceInOrder) {
    WriteBytes("f.txt", "1/1/1996\tA\r\nnothing\r\n1996 and 1996\r\naaa\r\n2/2/1996\tB");
    EXPECT_EQ(Search("1996"),
              (Reports{{1, "1/1/1996\tA"}, {3, "1996 and 1996"}, {5, "2/2/1996\tB"}}));
    EXPECT_TRUE(grep.UsesLiteralSearch());
    EXPECT_EQ(Search("aa"), (Reports{{4, "aaa"}}));
    EXPECT_EQ(Search("^1996"), (Reports{{3, "1996 and 1996"}}));
    EXPECT_EQ(Search("\tB$"), (Reports{{5, "2/2/1996\tB"}}));  // the last line has no line end
    EXPECT_EQ(Search("^1/"), (Reports{{1, "1/1/1996\tA"}}));  // the first line follows the sentinel
    EXPECT_EQ(Search(""), Reports{});
    EXPECT_EQ(Search("a*"),
              (Reports{{3, "1996 and 1996"}, {4, "aaa"}}));  // at least one character read
    EXPECT_FALSE(grep.UsesLiteralSearch());
    EXPECT_EQ(Search("[AB]$"), (Reports{{1, "1/1/1996\tA"}, {5, "2/2/1996\tB"}}));
}

TEST_F(GrepTest, AfterAFailedAssignmentNothingIsReported) {
    WriteBytes("f.txt", "abc\n");
    grep.SetRegExp("b+");
    EXPECT_THROW(grep.SetRegExp("b("), ERegExpParser);
    EXPECT_FALSE(grep.UsesLiteralSearch());  // the routine stays
    EXPECT_EQ(Run([&] { grep.Grep("f.txt"); }), Reports{});
}

TEST_F(GrepTest, NoHandlerMeansTheFileIsNotEvenOpened) {
    grep.SetRegExp("a");
    grep.Cancel = true;
    grep.GrepLiteral("missing.txt");
    EXPECT_FALSE(grep.Cancel);  // the literal routine clears Cancel first
    grep.Cancel = true;
    grep.GrepAutomaton("missing.txt");
    EXPECT_TRUE(grep.Cancel);  // the automaton returns at once
    grep.OnMatch = [](TGrep&, const RE_LineInfo_t&) {};
    EXPECT_THROW(grep.Grep("missing.txt"), EFileNotFound);
}

TEST_F(GrepTest, EmptyFilesReportNothing) {
    WriteBytes("f.txt", "");
    EXPECT_EQ(Search("a"), Reports{});
    EXPECT_EQ(Search("a|b"), Reports{});
}

TEST_F(GrepTest, MatchesCrossingTheBlockBoundaryAreFound) {
    std::string bytes(TTxtFile::BufferSize - 3, 'x');
    bytes += "1996-tail\nnext 1996\n";
    WriteBytes("f.txt", "head\n" + bytes);
    Reports literal = Search("1996-tail");
    ASSERT_EQ(literal.size(), 1u);
    EXPECT_EQ(literal[0].first, 2);
    EXPECT_EQ(literal[0].second, bytes.substr(0, bytes.find('\n')));
    EXPECT_EQ(Search("199[6]-t"), literal);
    EXPECT_EQ(Search("1996").size(), 2u);
}

TEST_F(GrepTest, TrailBytesAreNoCharacterStarts) {
    // "ソ" is 0x83 0x5C: its trail byte is a backslash, and "\x83\x41" holds an "A" as trail.
    WriteBytes("f.txt", "\x83\x5C\n\x83\x41\nA\\\n");
    EXPECT_EQ(Search("\\\\"), (Reports{{3, "A\\"}}));
    EXPECT_EQ(Search("A"), (Reports{{3, "A\\"}}));
    EXPECT_EQ(Search("\x83\x5C"), (Reports{{1, "\x83\x5C"}}));
}

TEST_F(GrepTest, FuzzySwitchRoundTripKeepsPatternAndRoutine) {
    WriteBytes("f.txt", Sj("１９９６年\n1996\n"));
    grep.SetRegExp("1996");
    grep.SetUseFuzzyCharDic(true);
    EXPECT_EQ(Run([&] { grep.Grep("f.txt"); }).size(), 2u);
    EXPECT_FALSE(grep.UsesLiteralSearch());
    grep.SetUseFuzzyCharDic(false);
    EXPECT_EQ(grep.RegExp(), "1996");
    EXPECT_TRUE(grep.UsesLiteralSearch());
    EXPECT_EQ(Run([&] { grep.Grep("f.txt"); }).size(), 1u);
    grep.SetUseSynonymDic(true);
    EXPECT_TRUE(grep.UseSynonymDic());
    EXPECT_TRUE(grep.UsesLiteralSearch());
}

// Every literal pattern, odd ones included, finds the same lines through both routines.
TEST_F(GrepTest, LiteralAndAutomatonSearchesAgree) {
    WriteBytes("f.txt",
               "B\nAB\n\x41\x42 x\n" + std::string("a\0b", 3) +
                   "\nab\n\x82\xA0\x82\xA2\n\x81\x40 1996\n^1996$\n1996\n\xFF\xFD\n\nend a");
    const char* patterns[] = {"1996",  "^1996",   "1996$",      "^1996$",    "\\x4142", "a\\0b",
                              "a\\0",  "\\x81",   "\x82\xA0",   "\x82\xA2$", "\\n",     "",
                              "ab|ab", "\\xFFFF", "\\^1996\\$", "a",         "\\x8140", "\\x20",
                              "b\\n",  "a$",      "\\xFFFD"};
    for (const char* pattern : patterns) {
        grep.SetRegExp(pattern);
        ASSERT_TRUE(grep.IsLiteral()) << pattern;
        Reports literal = Run([&] { grep.GrepLiteral("f.txt"); });
        Reports automaton = Run([&] { grep.GrepAutomaton("f.txt"); });
        EXPECT_EQ(literal, automaton) << pattern;
    }
    grep.SetRegExp("\\x4142");
    EXPECT_EQ(Run([&] { grep.Grep("f.txt"); }), Reports{});  // the code 0x4142 is no "B"
    grep.SetRegExp("a\\0b");
    EXPECT_EQ(Run([&] { grep.Grep("f.txt"); }), Reports{});  // a NUL reads as a blank
    grep.SetRegExp("a$");
    EXPECT_EQ(Run([&] { grep.Grep("f.txt"); }), (Reports{{12, "end a"}}));
}

TEST_F(GrepTest, ZerosPastTheEndDoNotKeepAnAttemptGoing) {
    WriteBytes("f.txt", "xa");
    EXPECT_EQ(Search("a\\0*"), (Reports{{1, "xa"}}));
    EXPECT_EQ(Search("a\\0"), Reports{});
    EXPECT_EQ(Search("a\\0|a\\0\\0"), Reports{});
}

TEST_F(GrepTest, CancelDuringASearchStopsIt) {
    std::string bytes;
    for (int i = 0; i < 30000; ++i) bytes += "1/1/1996\tline " + std::to_string(i) + "\n";
    WriteBytes("f.txt", bytes);
    grep.SetRegExp("1996");
    int reported = 0;
    grep.OnMatch = [&](TGrep&, const RE_LineInfo_t&) { ++reported; };
    auto previous = SetProcessMessagesHook([&] {
        if (reported == 5) grep.Cancel = true;  // a click on "stop" while messages run
    });
    grep.Cancel = true;  // set before the search: no effect
    EXPECT_THROW(grep.Grep("f.txt"), EGrepCancel);
    SetProcessMessagesHook(previous);
    EXPECT_EQ(reported, 5);
    EXPECT_EQ(grep.Reader(), nullptr);
}

TEST_F(GrepTest, HandlerFailuresEndTheSearch) {
    WriteBytes("f.txt", "a\na\na\n");
    grep.SetRegExp("a");
    int calls = 0;
    grep.OnMatch = [&](TGrep&, const RE_LineInfo_t&) {
        if (++calls == 2) throw EFCreateError("disk full");
    };
    EXPECT_THROW(grep.Grep("f.txt"), EFCreateError);
    EXPECT_EQ(calls, 2);
    calls = 0;
    grep.OnMatch = [&](TGrep&, const RE_LineInfo_t&) {
        if (++calls == 2) throw EEndOfFile();
    };
    EXPECT_NO_THROW(grep.Grep("f.txt"));  // the end of the data, as the handler says
    EXPECT_EQ(calls, 2);
}

TEST_F(GrepTest, AHandlerMayEvictTheExpressionBeingWalked) {
    WriteBytes("f.txt", "ab1\nab2\nab3\n");
    grep.SetRegExp("ab[0-9]");
    Reports reports;
    grep.OnMatch = [&](TGrep& sender, const RE_LineInfo_t& info) {
        reports.emplace_back(info.LineNo, info.Line);
        for (int i = 0; i < 40; ++i)
            sender.SetRegExp("x" + std::to_string(i) + "|y");  // fills the cache anew
    };
    grep.Grep("f.txt");
    EXPECT_EQ(reports.size(), 3u);
}

TEST(Grep, StrToWCharArray) {
    std::vector<uint16_t> codes;
    EXPECT_EQ(StrToWCharArray("a\x82\xA0"
                              "b",
                              codes),
              3);
    EXPECT_EQ(codes, (std::vector<uint16_t>{'a', 0x82A0, 'b', 0}));
    EXPECT_EQ(StrToWCharArray("", codes), 0);
    EXPECT_EQ(codes, std::vector<uint16_t>{0});
}

// The matches inside a line for -o, colour and -w: leftmost-longest, non-overlapping, "^" and
// "$" at the line's ends, two-byte characters whole; -w bounds them by non-word characters.
TEST(LineMatcher, SpansLeftmostLongest) {
    struct Case {
        const char* Pattern;
        std::string Line;  // UTF-8
        bool Words;
        std::string Spans;  // the matched texts, "|" between them
    };
    const std::vector<Case> cases = {
        {"a+", "baaab a", false, "aaa|a"},
        {"ab|abc", "abcab", false, "abc|ab"},
        {"^a", "aa", false, "a"},
        {"a$", "aa", false, "a"},
        {"x*", "axxb", false, "xx"},  // no empty matches
        {"^", "abc", false, ""},
        {"議", "会議議事", false, "議|議"},
        {"[^a]", "a会", false, "会"},
        {"c", "会議", false, ""},  // the trail byte of 議 is no character of its own
        {"\\x8B63", "会議", false, "議"},
        {"会議", "会議 会議室 X会議 会議", true, "会議|会議"},
        {"ab|abc", "abc ab", true, "abc|ab"},  // the longest bounded match from each place
        {"a.", "ab ac", true, "ab|ac"},
        {"ア", "ア アイ", true, "ア"},
        {"_", "a_b _", true, "_"},
    };
    // Each case twice: with the complete DFA, and with the automaton made lazily that a pattern
    // over the DFA budget gets (no complete state allowed), whose walk must find the same spans.
    TGrep complete(nullptr);
    TGrep lazy(nullptr);
    lazy.DfaBudget.States = 0;
    for (const Case& c : cases)
        for (TGrep* grepUsed : {&complete, &lazy}) {
            TGrep& grep = *grepUsed;
            grep.SetRegExp(Sj(c.Pattern));
            if (grepUsed == &lazy && !grep.IsLiteral()) {
                ASSERT_TRUE(grep.CurrentDFA().Lazy) << c.Pattern;
            }
            TLineMatcher matcher(grep.CurrentDFAShared(), c.Words);
            const std::string line = Sj(c.Line);
            std::string spans;
            for (const TMatchSpan& span : matcher.Spans(line))
                spans +=
                    (spans.empty() ? "" : "|") + line.substr(span.Begin, span.End - span.Begin);
            EXPECT_EQ(spans, Sj(c.Spans)) << c.Pattern << " in " << c.Line;
            EXPECT_EQ(matcher.HasMatch(line), !c.Spans.empty() || std::string(c.Pattern) == "^")
                << c.Pattern << " in " << c.Line;
        }
}
