// The fast search against the reference routines (GrepLiteral / GrepAutomaton over the line
// reader): the strategy per pattern, tables of odd files, and random patterns over random CP932
// files with every kind of line end, NULs, stray lead bytes and tiny blocks, so that lines cross
// block boundaries everywhere. The other subjects of the same test program: grep_fast_*_test.cpp.
//
// The random test runs SJ_DIFF_CASES cases (default below) from SJ_DIFF_SEED; run it by hand
// with many more, e.g. SJ_DIFF_CASES=200000 build/tests/grep_fast_test --gtest_filter='*Random*'.
#include "tests/FastSearchTestSupport.h"

namespace {

// ---- strategies ----

TEST_F(FastSearchTest, StrategyPerPattern) {
    using S = TSearchPlan::TStrategy;
    const struct {
        const char* pattern;
        S strategy;
    } cases[] = {
        {"1996", S::Literal},
        {"abc$", S::Literal},
        {"\x96\x6B\x8A\x43\x93\xB9", S::Literal},  // 北海道
        {"abc d", S::Prefilter},                   // a NUL reads as the blank: no exact bytes
        {"^abc", S::Prefilter},
        {"1[0-2]/[0-9]*/1996", S::Prefilter},
        {"[0-9]+\x94\x4E", S::Prefilter},  // 年
        {"[ab]", S::Automaton},
        {"a.*b", S::Automaton},
        {"a\\nb", S::Reference},  // reads on past a line end
        {"^", S::EveryLine},
        {"$", S::EveryLine},
        {"x*$", S::EveryLine},
        {"^|a\\nb", S::EveryLine},
    };
    for (const auto& c : cases) {
        grep.SetRegExp(c.pattern);
        EXPECT_EQ(Strategy(), c.strategy) << c.pattern;
    }
}

// ---- odd files, each against the reference ----

TEST_F(FastSearchTest, LineEndsNulsAndTheEndOfTheFile) {
    const char* files[] = {
        "",
        "\n",
        "\r",
        "\r\n",
        "a",
        "a\n",
        "a\r",
        "a\r\n",
        "\n\na\n\n",
        "a\rb\r\nc\nd",
        "ab\r\r\nab\n\rab",
        "x\r\n\r\nab\r\n",
        "\r\rab\r",
    };
    const char* patterns[] = {"a",     "ab", "^a", "b$", "^ab$", "^$", "a|b",
                              "[ab]+", ".",  "a*", "^",  "$",    "x*$"};
    for (const char* file : files) {
        for (const char* pattern : patterns) ExpectSameLines(pattern, file);
    }
    std::string nul("a\0b\n\0\n ab\0", 10);
    for (const char* pattern : {"a b", " ", "^ ", "b $", "a.b", "\\0", "b\\0"})
        ExpectSameLines(pattern, nul);
}

TEST_F(FastSearchTest, LeadBytesBeforeLineEndsAndStrayLeads) {
    // 0x82 0xA0 is a hiragana character; a lone 0x82 takes whatever follows as its second byte.
    const char* files[] = {
        "x\x82\nab\n",
        "x\x82\r\nab\n",
        "x\x82\rab\n",
        "x\x82",
        "x\x82\r",
        "\x82\n\x82\nab",
        "ab\x82\nab\x82",
        "a\x82"
        "b\x82\n",
        "\x82\x82\n\x82\x82\x82\n",
        "a\x82\r\r\nb\n",
        "\x82\xA0\x82\nx",
        "ab\n\x82\n\x82\r\nab\rab",
    };
    const char* patterns[] = {
        "ab",      "^ab",        "b$",       "x.*b", "x.",  ".",      "\\x820A",
        "\\x820D", "\\x82\\x0A", "^$",       "$",    "^|x", "x\\x82", "[\\x8200-\\x82FF]b",
        "a.b",     "^[a-z]",     "\x82\xA0", "x.$",
    };
    for (const char* file : files) {
        for (const char* pattern : patterns) ExpectSameLines(pattern, file);
    }
    for (const char* pattern : patterns) ExpectSameLines(pattern, std::string("\x82\0\nab\x82", 6));
}

// Long runs of such lines (as in a UTF-8 file read as CP932, where many lines end in a lead
// byte) are replayed a block at a time, with attempts that read through many of them.
TEST_F(FastSearchTest, LongRunsOfLinesEndingInLeadBytes) {
    std::string bytes;
    for (int i = 0; i < 1500; ++i)
        bytes += i % 500 == 499 ? "b\n" : (i % 3 ? "xa\x82\r\n" : "a\x82\n");
    bytes += "xa\x82";
    for (const char* pattern : {"a.*b", "^a", "\x82\x0A", "x", "^x.", "a$"}) {
        WriteBytes("f.txt", bytes);
        grep.SetRegExp(pattern);
        Reports expected = Reference("f.txt");
        for (size_t blockSize : {7, 100, 4096})
            ASSERT_EQ(Fast("f.txt", blockSize), expected) << pattern << " block " << blockSize;
    }
}

TEST_F(FastSearchTest, TrailBytesAreNoCharacterStarts) {
    // ア is 0x83 0x41 ("A" as second byte), ソ 0x83 0x5C (a backslash), 表 0x95 0x5C.
    std::string file = "\x83\x41\x83\x5C\n\x95\x5C\x83\x41x\nA\\\n\x83\x83\x41\n";
    for (const char* pattern :
         {"A", "\\\\", "A$", "^A", "\x83\x41", "[A-Z]", "\\x8341x", "\x83\x5C"})
        ExpectSameLines(pattern, file);
}

// ---- random patterns over random files ----

TEST_F(FastSearchTest, RandomPatternsOverRandomFilesMatchTheReference) {
#ifndef SJ_DIFF_DEFAULT_CASES
#define SJ_DIFF_DEFAULT_CASES 4000
#endif
    const size_t cases = FromEnvironment("SJ_DIFF_CASES", SJ_DIFF_DEFAULT_CASES);
    const auto seed = static_cast<uint32_t>(FromEnvironment("SJ_DIFF_SEED", 1996));
    RandomCases random(seed);
    size_t done = 0;
    size_t byStrategy[5] = {};              // Literal, Prefilter, Automaton, EveryLine, Reference
    grep.SearchLazilyWhenTooLarge = false;  // the reference walks the complete DFA
    while (done < cases) {
        std::string bytes = random.File();
        WriteBytes("r.txt", bytes);
        for (int k = 0; k < 20 && done < cases; ++k) {
            std::string pattern = random.Pattern();
            try {
                grep.SetUseFuzzyCharDic(random.Fuzzy());
                grep.SetRegExp(pattern);
            } catch (const ERegExpParser&) {
                continue;
            }
            ++done;
            ++byStrategy[static_cast<int>(Strategy())];
            Reports expected = Reference("r.txt");
            size_t blockSize = random.BlockSize();
            Reports fast = Fast("r.txt", blockSize);
            ASSERT_EQ(fast, expected)
                << "case " << done << " (seed " << seed << "), pattern " << Show(pattern)
                << (grep.UseFuzzyCharDic() ? " fuzzy" : "") << ", block " << blockSize << ", file "
                << Show(bytes) << "\nfast:\n"
                << Show(fast) << "reference:\n"
                << Show(expected);
            ExpectMatcherAgrees("case " + std::to_string(done) + ", pattern " + Show(pattern) +
                                (grep.UseFuzzyCharDic() ? " fuzzy" : "") + ", file " + Show(bytes));
            if (HasFatalFailure()) return;
            // The same pattern with no budget for its complete DFA, from a cache that is
            // emptied again and again in every other case.
            size_t cacheBytes = done % 2 == 0 ? 600 : TLazyDfa::DefaultBudget;
            Reports lazy = Lazy("r.txt", pattern, grep.UseFuzzyCharDic(), cacheBytes);
            if (const auto& program = lazyGrep.CurrentDFA().Lazy) {
                ASSERT_NO_THROW(program->Validate()) << Show(pattern);
            }
            ASSERT_EQ(lazy, expected)
                << "case " << done << " (seed " << seed << "), lazily, cache " << cacheBytes
                << ", pattern " << Show(pattern) << (grep.UseFuzzyCharDic() ? " fuzzy" : "")
                << ", file " << Show(bytes) << "\nlazy:\n"
                << Show(lazy) << "reference:\n"
                << Show(expected);
        }
    }
    std::printf(
        "%zu cases: %zu literal, %zu prefilter, %zu automaton, %zu every line, %zu "
        "reference\n",
        done, byStrategy[0], byStrategy[1], byStrategy[2], byStrategy[3], byStrategy[4]);
}

// Files around the reference's own block size, so that its block boundaries are crossed too.
TEST_F(FastSearchTest, RandomPatternsOverFilesOfSeveralBlocks) {
    RandomCases random(static_cast<uint32_t>(FromEnvironment("SJ_DIFF_SEED", 1996)) + 1);
    for (int round = 0; round < 2; ++round) {
        std::string bytes;
        while (bytes.size() < TTxtFile::BufferSize + 5000) bytes += random.File();
        WriteBytes("r.txt", bytes);
        for (int k = 0; k < 8; ++k) {
            std::string pattern = random.Pattern();
            try {
                grep.SetRegExp(pattern);
            } catch (const ERegExpParser&) {
                continue;
            }
            Reports expected = Reference("r.txt");
            size_t blockSize = 997 + random.Pick(TTxtFile::BufferSize);
            ASSERT_EQ(Fast("r.txt", blockSize), expected)
                << Show(pattern) << ", block " << blockSize;
        }
    }
}

}  // namespace
