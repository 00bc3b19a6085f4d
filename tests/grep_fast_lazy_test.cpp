// Patterns whose complete DFA is over budget, searched with the lazily made automaton, and the
// line screen of the lazy walk. Part of the grep_fast_test program.
#include "tests/FastSearchTestSupport.h"

namespace {

// ---- patterns whose complete DFA is over budget ----

// "(a|b)*a(a|b){n}": a line matches when an "a" has n more of "a" and "b" right after it.
bool AnAWithNMore(const std::string& line, size_t n) {
    size_t run = 0;  // length of the run of "a" and "b" that ends here
    for (size_t i = line.size(); i-- > 0;) {
        bool ab = line[i] == 'a' || line[i] == 'b';
        run = ab ? run + 1 : 0;
        if (line[i] == 'a' && run > n) return true;
    }
    return false;
}

TEST_F(FastSearchTest, BigAutomataAreSearchedLazily) {
    std::mt19937 random(19);
    std::string bytes;
    std::vector<std::string> lines;
    for (int i = 0; i < 3000; ++i) {
        std::string line;
        size_t length = random() % 70;
        for (size_t k = 0; k < length; ++k) line += "abababx"[random() % (i % 3 == 0 ? 7 : 6)];
        lines.push_back(line);
        bytes += line + (i % 5 == 0 ? "\r\n" : "\n");
    }
    WriteBytes("ab.txt", bytes);
    for (size_t n : {10, 20, 30}) {
        std::string pattern = "(a|b)*a";
        for (size_t k = 0; k < n; ++k) pattern += "(a|b)";
        Reports expected;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (AnAWithNMore(lines[i], n))
                expected.emplace_back(static_cast<int32_t>(i + 1), lines[i]);
        }
        for (size_t cacheBytes : {size_t{600}, TLazyDfa::DefaultBudget}) {
            grep.SetRegExp(pattern);  // the default budget: lazily from n = 20 on
            grep.LazyScreenWalk = cacheBytes < 1000 ? 0 : 4;  // screened, or as it pays
            if (const auto& lazy = grep.CurrentCache().Lazy) lazy->SetBudget(cacheBytes);
            EXPECT_EQ(CollectReports(grep, [&] { grep.Grep("ab.txt"); }), expected)
                << "x" << n << ", cache " << cacheBytes;
            if (const auto& lazy = grep.CurrentCache().Lazy; lazy && cacheBytes < 1000) {
                EXPECT_GT(lazy->Flushes(), 0u) << "the small cache is emptied again and again";
            }
        }
        EXPECT_EQ(grep.CurrentDFA().Lazy != nullptr, n >= 20) << n;
    }

    // The refused patterns of a differential against another grep: they compile, and a small
    // cache finds what a large one does.
    std::string text;
    for (int i = 0; i < 2000; ++i) {
        for (size_t k = random() % 60; k > 0; --k) {
            static const char* const pieces[] = {
                "Z", "－", "タ", "c", "イ", "9", "Cイ", "日", ".",  "ツ9", "能", "ﾝ", "ポ",
                "｣", "予", "A",  "^", "ィ", "B", "あ",  "|",  "十", "ｰ",   ")",  "0", " "};
            text += pieces[random() % std::size(pieces)];
        }
        text += "\n";
    }
    WriteBytes("jp.txt", Utf8ToCp932(text));
    for (const char* utf8 : {
             "([Z]*[－]((...|ミ)|[0]())*[タ])+( (.)*c|([c]([)]).*)(イ.[9]*))(.c*.(([Cイ])[^日].)).",
             "((ツ9[能$]ﾝ.*[.ポ]｣予)|A(タ(\\^))([^ィ](B[あ]|...)|\\|+十ｰ[c0)])*.)+",
         }) {
        std::string pattern = Utf8ToCp932(utf8);
        Reports large = Lazy("jp.txt", pattern, false, TLazyDfa::DefaultBudget);
        EXPECT_EQ(Lazy("jp.txt", pattern, false, 600), large) << utf8;
        EXPECT_NO_THROW(grep.SetRegExp(pattern)) << utf8;
    }
}

// The line screen exists only where no attempt reads on past a line end without ending there.
TEST_F(FastSearchTest, TheLineScreenNeedsAttemptsThatEndAtLineEnds) {
    struct Case {
        const char* pattern;
        bool screened;
    } cases[] = {
        {"(a|b)*a(a|b)", true},
        {"^ab$", true},
        {"a.*", true},                // "." reads no line end
        {"a\\nb", false},             // a line end inside the pattern
        {"x[\\x01-\\x7f]*y", false},  // a class that holds the line end
        {"a$|a\\nb", false},          // the NFA cannot tell these apart: it only loses the screen
    };
    for (const Case& c : cases) {
        lazyGrep.DfaBudget.States = 0;
        lazyGrep.SetRegExp(c.pattern);
        ASSERT_NE(lazyGrep.CurrentDFA().Lazy, nullptr) << c.pattern;
        EXPECT_EQ(lazyGrep.CurrentCache().Lazy->LineScreen('\n') != nullptr, c.screened)
            << c.pattern;
    }
}

}  // namespace
