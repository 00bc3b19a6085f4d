// The fast search against the reference routines (GrepLiteral / GrepAutomaton over the line
// reader): byte loops against plain loops, the strategy per pattern, tables of odd files, and
// random patterns over random CP932 files with every kind of line end, NULs, stray lead bytes
// and tiny blocks, so that lines cross block boundaries everywhere.
//
// The random test runs SJ_DIFF_CASES cases (default below) from SJ_DIFF_SEED; run it by hand
// with many more, e.g. SJ_DIFF_CASES=200000 build/tests/grep_fast_test --gtest_filter='*Random*'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <random>
#include <thread>
#include <vector>

#include "grep/ByteDfa.h"
#include "grep/ByteScan.h"
#include "grep/FastSearch.h"
#include "grep/Grep.h"
#include "grep/LineMatcher.h"
#include "grep/LineSearcher.h"
#include "grep/SearchInput.h"
#include "grep/SearchPlan.h"
#include "grep/TxtFile.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "regex/LazyDfa.h"
#include "regex/RegExpError.h"
#include "tests/GrepReports.h"
#include "tests/TestSupport.h"

namespace {

std::string Show(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

std::string Show(const Reports& reports) {
    std::string out;
    for (const auto& [line, text] : reports) out += std::to_string(line) + ":" + Show(text) + "\n";
    return out;
}

class FastSearchTest : public TempDirTest {
  protected:
    // The lines the chosen reference routine reports.
    Reports Reference(const std::string& file) {
        return Run([&] {
            if (grep.UsesLiteralSearch()) {
                grep.GrepLiteral(file);
            } else {
                grep.GrepAutomaton(file);
            }
        });
    }
    // The lines Grep reports (the fast search where it applies) with the given block size.
    Reports Fast(const std::string& file, size_t blockSize) {
        grep.SearchBlockSize = blockSize;
        return Run([&] { grep.Grep(file); });
    }
    template <typename F>
    Reports Run(F search) {
        return CollectReports(grep, search);
    }
    // The whole records the grep reports.
    template <typename F>
    std::vector<RE_LineInfo_t> Records(F search) {
        std::vector<RE_LineInfo_t> records;
        grep.OnMatch = [&](TGrep&, const RE_LineInfo_t& info) { records.push_back(info); };
        search();
        grep.OnMatch = nullptr;
        return records;
    }

    // What shows the matches inside a line (-o, colour, -w) agrees with the lines selected: in
    // each line that the reference or the fast search reports, the matcher finds a match, with
    // its spans in order inside the line and the same for both records. (The fast search names
    // the lead that entered a line only where an attempt can start at its code - elsewhere it
    // skips such a line end unseen - so the two records may differ there, never in spans.)
    void ExpectMatcherAgrees(const std::string& what) {
        const std::vector<RE_LineInfo_t> expected = Records([&] {
            if (grep.UsesLiteralSearch()) {
                grep.GrepLiteral("r.txt");
            } else {
                grep.GrepAutomaton("r.txt");
            }
        });
        const std::vector<RE_LineInfo_t> fast = Records([&] { grep.Grep("r.txt"); });
        ASSERT_EQ(fast.size(), expected.size()) << what;
        // The automata's invariants hold after the searches too.
        ASSERT_NO_THROW(grep.CurrentDFA().Validate()) << what;
        if (const auto& bytes = grep.CurrentCache().Bytes) {
            ASSERT_NO_THROW(bytes->Validate()) << what;
        }
        TLineMatcher matcher(grep.CurrentDFAShared(), false);
        for (size_t i = 0; i < expected.size(); ++i) {
            const RE_LineInfo_t& line = expected[i];
            const std::string where = what + "\nline " + std::to_string(line.LineNo) + ": " +
                                      Show(line.Line) + ", entry lead " +
                                      std::to_string(line.EntryLead);
            ASSERT_TRUE(matcher.HasMatch(line)) << where;
            ASSERT_TRUE(matcher.HasMatch(fast[i])) << where << ", fast";
            const std::vector<TMatchSpan> spans = matcher.Spans(line);
            size_t at = 0;
            for (const TMatchSpan& span : spans) {
                ASSERT_TRUE(at <= span.Begin && span.Begin < span.End &&
                            span.End <= line.Line.size())
                    << where;
                at = span.End;
            }
            const std::vector<TMatchSpan>& fastSpans = matcher.Spans(fast[i]);
            ASSERT_TRUE(std::equal(spans.begin(), spans.end(), fastSpans.begin(), fastSpans.end(),
                                   [](const TMatchSpan& a, const TMatchSpan& b) {
                                       return a.Begin == b.Begin && a.End == b.End;
                                   }))
                << where << ", fast";
        }
    }

    TSearchPlan::TStrategy Strategy() { return TSearchPlan::Of(grep.CurrentDFA())->Strategy(); }

    // The lines a grep whose complete DFA may have no state at all reports: every pattern with
    // an automaton is searched lazily, from a cache of cacheBytes.
    Reports Lazy(const std::string& file, const std::string& pattern, bool fuzzy,
                 size_t cacheBytes) {
        lazyGrep.DfaBudget.States = 0;
        lazyGrep.LazyScreenWalk = 0;  // every line screened where the pattern allows
        lazyGrep.SetUseFuzzyCharDic(fuzzy);
        lazyGrep.SetRegExp(pattern);
        if (const auto& lazy = lazyGrep.CurrentCache().Lazy) lazy->SetBudget(cacheBytes);
        return CollectReports(lazyGrep, [&] { lazyGrep.Grep(file); });
    }

    // Every block size from tiny to the real one gives the reference's lines.
    void ExpectSameLines(const std::string& pattern, const std::string& bytes) {
        WriteBytes("f.txt", bytes);
        grep.SetRegExp(pattern);
        Reports expected = Reference("f.txt");
        for (size_t blockSize : {1, 2, 3, 5, 8, 64, 102400}) {
            Reports fast = Fast("f.txt", blockSize);
            ASSERT_EQ(fast, expected) << "pattern " << Show(pattern) << ", block " << blockSize
                                      << ", file " << Show(bytes) << "\nfast:\n"
                                      << Show(fast) << "reference:\n"
                                      << Show(expected);
        }
    }

    TGrep grep{nullptr};
    TGrep lazyGrep{nullptr};
};

// ---- byte loops ----

TEST(ByteScan, LoopsAgreeWithPlainOnes) {
    std::mt19937 random(7);
    const char alphabet[] = {'a', '\n', '\r', '\x82', '\xA0', '\x00', 'x', '\x81', '\xE0', '1'};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        size_t size = random() % 300 + (round % 10 == 0 ? 5000 : 0);
        for (size_t i = 0; i < size; ++i) text += alphabet[random() % sizeof alphabet];
        const char* begin = text.data();
        const char* end = begin + text.size();

        uint64_t lineEnds = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\n' ||
                (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
                ++lineEnds;
        }
        EXPECT_EQ(ByteScan::CountLineEnds(begin, end), lineEnds);

        size_t first = text.find_first_of("\r\n");
        EXPECT_EQ(ByteScan::FindLineEnd(begin, end) - begin,
                  static_cast<ptrdiff_t>(first == std::string::npos ? text.size() : first));
        size_t last = text.find_last_of("\r\n");
        const char* lastFound = ByteScan::FindLastLineEnd(begin, end);
        EXPECT_EQ(lastFound == nullptr ? std::string::npos : static_cast<size_t>(lastFound - begin),
                  last);

        // Nothing above 0x7F but perhaps one byte, anywhere.
        std::string ascii = text;
        for (char& c : ascii) c = static_cast<unsigned char>(c) >= 0x80 ? 'a' : c;
        if (!ascii.empty() && random() % 4 != 0) ascii[random() % ascii.size()] = '\xE0';
        const size_t high = ascii.find('\xE0');
        const size_t stop = high == std::string::npos ? ascii.size() : high;
        EXPECT_EQ(ByteScan::FindNonAscii(ascii.data(), ascii.data() + ascii.size()) - ascii.data(),
                  static_cast<ptrdiff_t>(stop));
        uint64_t asciiLineEnds = 0;
        EXPECT_EQ(ByteScan::FindNonAscii(ascii.data(), ascii.data() + ascii.size(), asciiLineEnds),
                  ascii.data() + stop);
        EXPECT_EQ(asciiLineEnds, ByteScan::CountLineEnds(ascii.data(), ascii.data() + stop));

        ByteScan::TByteSet set;
        std::string members;
        for (int k = 0; k < 3; ++k) {
            char c = alphabet[random() % sizeof alphabet];
            set.Add(static_cast<unsigned char>(c));
            members += c;
        }
        size_t hit = text.find_first_of(members.data(), 0, members.size());
        EXPECT_EQ(set.Find(begin, end) - begin,
                  static_cast<ptrdiff_t>(hit == std::string::npos ? text.size() : hit));

        // Stops: "x" anywhere, "a" before "x", 0x82 before 0xA0 or an LF.
        ByteScan::TCharStarts charStarts;
        charStarts.Always.Add('x');
        charStarts.Singles.Add('a');
        charStarts.SingleNexts.Add('x');
        charStarts.Leads.Add(0x82);
        charStarts.Trails.Add(0xA0);
        charStarts.Trails.Add('\n');
        ByteScan::TCharStartWalker walker(charStarts, end);
        const char* from = begin;
        for (size_t i = 0; i <= text.size(); ++i) {
            bool last = i + 1 >= text.size();
            char next = last ? 0 : text[i + 1];
            bool stop = i < text.size() &&
                        (text[i] == 'x' || (text[i] == 'a' && (last || next == 'x')) ||
                         (text[i] == '\x82' && (last || next == '\xA0' || next == '\n')));
            if (!stop && i < text.size()) continue;
            ASSERT_EQ(walker.Next(from) - begin, static_cast<ptrdiff_t>(i)) << Show(text);
            from = begin + i + 1;
        }

        std::string needle = text.substr(random() % (text.size() + 1), 1 + random() % 3);
        if (!needle.empty()) {
            size_t at = text.find(needle);
            EXPECT_EQ(ByteScan::TLiteralFinder(needle).Find(begin, end) - begin,
                      static_cast<ptrdiff_t>(at == std::string::npos ? text.size() : at));
        }

        // Character starts, by walking from the start.
        std::vector<bool> starts(text.size() + 1, false);
        for (size_t i = 0; i < text.size();) {
            starts[i] = true;
            i += ByteScan::IsLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
        }
        for (size_t i = 0; i < text.size(); ++i)
            ASSERT_EQ(ByteScan::IsCharStart(begin, begin + i), starts[i]) << Show(text) << " " << i;
    }
}

TEST(ByteScan, EveryByteValueInASet) {
    for (int b = 0; b < 256; ++b) {
        ByteScan::TByteSet set;
        set.Add(static_cast<unsigned char>(b));
        std::string text(100, static_cast<char>(b == 'q' ? 'r' : 'q'));
        text[70] = static_cast<char>(b);
        EXPECT_EQ(set.Find(text.data(), text.data() + text.size()) - text.data(), 70) << b;
    }
}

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

class RandomCases {
  public:
    explicit RandomCases(uint32_t seed) : Random(seed) {}

    std::string File() {
        std::string bytes;
        size_t size = Pick(4) == 0 ? Pick(2000) : Pick(120);
        while (bytes.size() < size) bytes += FilePiece();
        return bytes;
    }

    // Lines of up to a few hundred bytes, longer than the smaller blocks: a line and the
    // context around it then cross many window ends.
    std::string LongLinesFile() {
        std::string bytes;
        for (size_t lines = 1 + Pick(12); lines > 0; --lines) {
            for (size_t length = Pick(400); length > 0; --length) {
                std::string piece = FilePiece();
                if (piece.find_first_of("\r\n") == std::string::npos) bytes += piece;
            }
            bytes += Pick(3) == 0 ? "\r\n" : "\n";
        }
        return bytes;
    }

    std::string Pattern() {
        if (Pick(4) == 0) {  // a plain string
            std::string text;
            for (size_t n = 1 + Pick(4); n > 0; --n) text += Char();
            return text;
        }
        std::string text = Pick(5) == 0 ? "^" : "";
        text += Alternation(2);
        if (Pick(5) == 0) text += "$";
        return text;
    }

    size_t BlockSize() {
        const size_t sizes[] = {1, 2, 3, 4, 7, 16, 61, 256, 102400};
        return sizes[Pick(std::size(sizes))];
    }

    bool Fuzzy() { return Pick(8) == 0; }

    size_t Pick(size_t n) { return static_cast<size_t>(Random() % n); }

  private:
    std::string FilePiece() {
        static const char* const pieces[] = {
            "a",        "b",        "c",        "x",        "1",        "9",        "6",
            " ",        "\t",       "\n",       "\r",       "\r\n",     "\r\n",     "\n",
            "ab",       "1996",     "\x82\xA0", "\x82\xA2", "\x83\x41", "\x83\x5C", "\x94\x4E",
            "\x82\x50", "\x82\x60", "\xB1",     "\xDF",     "\x80",     "\xA0",     "\xFD",
            "\xFF",     "A",        "\\",       "\x81\x5B", "\x88\xEA", "\x82\x81",
        };
        size_t k = Pick(std::size(pieces) + 4);
        if (k < std::size(pieces)) return pieces[k];
        if (k == std::size(pieces)) return std::string(1, '\0');
        // A lead byte on its own: it takes whatever comes next as its second byte.
        const char leads[] = {'\x82', '\x83', '\xE0', '\x81', '\xFC'};
        return std::string(1, leads[Pick(std::size(leads))]);
    }

    std::string Char() {
        static const char* const chars[] = {
            "a",        "b",        "c",        "x",        "1",        "9",        "6",
            " ",        "\\t",      "A",        "\\\\",     "\\.",      "\x82\xA0", "\x82\xA2",
            "\x83\x41", "\x83\x5C", "\x94\x4E", "\x82\x50", "\xB1",     "\xDF",     "\\x80",
            "\\xFF",    "\\x82",    "\\x820A",  "\\x820D",  "\\x8200",  "\\x41",    "\\0",
            "\x81\x5B", "\\xFFFF",  "\\n",      "\\r",      "\x88\xEA",
        };
        // The last few are rare: codes no file spells, and line ends.
        size_t n = std::size(chars);
        return chars[Pick(6) == 0 ? Pick(n) : Pick(n - 5)];
    }

    std::string Atom(int depth) {
        switch (Pick(depth > 0 ? 8 : 6)) {
            case 0:
                return ".";
            case 1: {
                static const char* const classes[] = {
                    "[ab]",
                    "[a-c]",
                    "[^a]",
                    "[^\x82\xA0]",
                    "[0-9]",
                    "[\x82\x9F-\x82\xF1]",
                    "[\\x8100-\\x84FF]",
                    "[ \\t]",
                    "[^ab\\n]",
                    "[A\\\\]",
                };
                return classes[Pick(std::size(classes))];
            }
            case 6:
            case 7:
                return "(" + Alternation(depth - 1) + ")";
            default:
                return Char();
        }
    }

    std::string Alternation(int depth) {
        std::string text = Concatenation(depth);
        while (Pick(4) == 0) text += "|" + Concatenation(depth);
        return text;
    }

    std::string Concatenation(int depth) {
        std::string text;
        for (size_t n = 1 + Pick(4); n > 0; --n) {
            text += Atom(depth);
            const char* repeats[] = {"*", "+", "?"};
            if (Pick(5) == 0) text += repeats[Pick(3)];
        }
        return text;
    }

    std::mt19937 Random;
};

size_t FromEnvironment(const char* name, size_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::strtoull(value, nullptr, 10) : fallback;
}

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

// Every line once, in order: the reports of the search, and with OnOtherLine the other lines
// between them, from the same reader. The fast search hands them over from its window, the
// reference routines from the line reader; both must agree with the lines of the file as the
// reader splits them.
struct SeenLine {
    int64_t LineNo;
    std::string Text;
    bool Reported;
    bool operator==(const SeenLine&) const = default;
};

// Every line the search hands to either handler, in the order they come.
template <typename F>
std::vector<SeenLine> SeenLines(TGrep& grep, F search) {
    std::vector<SeenLine> lines;
    grep.OnMatch = [&](TGrep&, const RE_LineInfo_t& l) {
        lines.push_back({l.LineNo, l.Line, true});
    };
    grep.OnOtherLine = [&](TGrep&, const RE_LineInfo_t& l) {
        lines.push_back({l.LineNo, l.Line, false});
    };
    search();
    grep.OnOtherLine = nullptr;
    return lines;
}

void PrintTo(const SeenLine& line, std::ostream* out) {
    *out << line.LineNo << (line.Reported ? ":" : "-") << Show(line.Text);
}

std::vector<std::string> ReaderLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c == '\0' ? ' ' : c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

TEST_F(FastSearchTest, OtherLinesAreHandedOverInOrder) {
    RandomCases random(static_cast<uint32_t>(FromEnvironment("SJ_DIFF_SEED", 1996)) + 2);
    auto seen = [&](auto search) { return SeenLines(grep, search); };
    for (int done = 0; done < 600;) {
        std::string bytes = random.File();
        WriteBytes("r.txt", bytes);
        std::vector<std::string> expectedTexts = ReaderLines(bytes);
        for (int k = 0; k < 10; ++k) {
            try {
                grep.SetRegExp(random.Pattern());
            } catch (const ERegExpParser&) {
                continue;
            }
            ++done;
            Reports reported = Reference("r.txt");
            std::vector<SeenLine> reference = seen([&] {
                if (grep.UsesLiteralSearch()) {
                    grep.GrepLiteral("r.txt");
                } else {
                    grep.GrepAutomaton("r.txt");
                }
            });
            grep.SearchBlockSize = random.BlockSize();
            std::vector<SeenLine> fast = seen([&] { grep.Grep("r.txt"); });
            ASSERT_EQ(fast, reference)
                << "file " << Show(bytes) << ", block " << grep.SearchBlockSize;
            ASSERT_EQ(fast.size(), expectedTexts.size()) << Show(bytes);
            Reports fastReported;
            for (size_t i = 0; i < fast.size(); ++i) {
                ASSERT_EQ(fast[i].LineNo, static_cast<int64_t>(i + 1));
                ASSERT_EQ(fast[i].Text, expectedTexts[i]);
                if (fast[i].Reported) fastReported.emplace_back(fast[i].LineNo, fast[i].Text);
            }
            ASSERT_EQ(fastReported, reported);
        }
    }
}

// For context the fast search hands over only the lines around the reported ones: every line
// within Before before or After after a reported one must come, with its number and text, and
// whatever comes is a line of the file in order (a few more lines than asked for may come).
TEST_F(FastSearchTest, WantedOtherLinesAreHandedOver) {
    RandomCases random(static_cast<uint32_t>(FromEnvironment("SJ_DIFF_SEED", 1996)) + 4);
    auto seen = [&](TOtherLines wanted) {
        grep.OtherLinesWanted = wanted;
        std::vector<SeenLine> lines = SeenLines(grep, [&] { grep.Grep("r.txt"); });
        grep.OtherLinesWanted = TOtherLines();
        return lines;
    };
    for (int done = 0; done < 600;) {
        std::string bytes = random.Pick(2) == 0 ? random.File() : random.LongLinesFile();
        WriteBytes("r.txt", bytes);
        try {
            grep.SetRegExp(random.Pattern());
        } catch (const ERegExpParser&) {
            continue;
        }
        ++done;
        grep.SearchBlockSize = random.BlockSize();
        const std::vector<SeenLine> every = seen(TOtherLines());
        const TOtherLines wanted{random.Pick(4), random.Pick(4)};
        const std::vector<SeenLine> some = seen(wanted);
        const size_t n = every.size();
        std::vector<bool> needed(n);
        for (size_t i = 0; i < n; ++i) {
            if (!every[i].Reported) continue;
            for (size_t k = 0; k <= wanted.Before && k <= i; ++k) needed[i - k] = true;
            for (size_t k = 1; k <= wanted.After && i + k < n; ++k) needed[i + k] = true;
        }
        size_t next = 0;  // every[next] is the first line not yet matched by one of some
        for (const SeenLine& line : some) {
            while (next < n && !(every[next] == line)) {
                ASSERT_FALSE(needed[next]) << "line " << every[next].LineNo << " missing, -B"
                                           << wanted.Before << " -A" << wanted.After << ", block "
                                           << grep.SearchBlockSize << ", file " << Show(bytes);
                ++next;
            }
            ASSERT_LT(next, n) << "line " << line.LineNo << " out of order or wrong, block "
                               << grep.SearchBlockSize << ", file " << Show(bytes);
            ++next;
        }
        for (; next < n; ++next)
            ASSERT_FALSE(needed[next]) << "line " << every[next].LineNo << " missing at the end, -B"
                                       << wanted.Before << " -A" << wanted.After << ", block "
                                       << grep.SearchBlockSize << ", file " << Show(bytes);
    }
}

// The line searcher's inversion, context and most lines to select over random files, against
// a model built from every line and whether it matches: the lines shown are the selected ones
// (the first MaxCount of those that match, or with Invert of those that do not) and those
// within Before / After of one, each once, in order, a break before each group that does not
// follow the last line shown.
struct SinkEvent {
    char Kind;  // ':' selected, '-' context, 'b' break
    int64_t LineNo;
    std::string Text;
    bool operator==(const SinkEvent&) const = default;
};

void PrintTo(const SinkEvent& e, std::ostream* out) {
    *out << e.Kind << e.LineNo << " " << Show(e.Text);
}

class RecordingSink : public TLineSink {
  public:
    bool Begin() override { return true; }
    bool BinaryData() override { return true; }
    bool Matched(const RE_LineInfo_t& l) override { return Add(':', l.LineNo, l.Line); }
    bool Context(const RE_LineInfo_t& l, TContext) override { return Add('-', l.LineNo, l.Line); }
    bool ContextBreak() override { return Add('b', 0, ""); }
    void Finish(uint64_t selected) override { Selected = selected; }
    std::vector<SinkEvent> Events;
    uint64_t Selected = 0;

  private:
    bool Add(char kind, int64_t lineNo, const std::string& text) {
        Events.push_back({kind, lineNo, text});
        return true;
    }
};

std::vector<SinkEvent> ModelEvents(const std::vector<bool>& matches,
                                   const std::vector<std::string>& texts,
                                   const TLineSearchOptions& o) {
    const size_t n = matches.size();
    std::vector<bool> selected(n), shown(n);
    uint64_t count = 0;
    for (size_t i = 0; i < n && count < o.MaxCount; ++i)
        if (matches[i] != o.Invert) selected[i] = shown[i] = (++count, true);
    for (size_t i = 0; i < n; ++i) {
        if (!selected[i]) continue;
        for (size_t k = 1; k <= o.Before && k <= i; ++k) shown[i - k] = true;
        for (size_t k = 1; k <= o.After && i + k < n; ++k) shown[i + k] = true;
    }
    const bool context = o.Before > 0 || o.After > 0;
    std::vector<SinkEvent> events;
    for (size_t i = 0; i < n; ++i) {
        if (!shown[i]) continue;
        if (context && (i == 0 || !shown[i - 1] || events.empty())) events.push_back({'b', 0, ""});
        events.push_back({selected[i] ? ':' : '-', static_cast<int64_t>(i + 1), texts[i]});
    }
    return events;
}

TEST_F(FastSearchTest, LineSearcherAgreesWithTheModel) {
    RandomCases random(static_cast<uint32_t>(FromEnvironment("SJ_DIFF_SEED", 1996)) + 3);
    // As -w does: some reported lines are taken back (here those of an odd length).
    auto confirm = [](const RE_LineInfo_t& line) { return line.Line.size() % 2 == 0; };
    for (int done = 0; done < 400;) {
        std::string bytes = random.Pick(3) == 0 ? random.LongLinesFile() : random.File();
        WriteBytes("r.txt", bytes);
        try {
            grep.SetRegExp(random.Pattern());
        } catch (const ERegExpParser&) {
            continue;
        }
        ++done;
        const bool confirming = random.Pick(4) == 0;
        std::vector<bool> matches;
        std::vector<std::string> texts;
        grep.OnMatch = [&](TGrep&, const RE_LineInfo_t& l) {
            matches.push_back(!confirming || confirm(l));
            texts.push_back(l.Line);
        };
        grep.OnOtherLine = [&](TGrep&, const RE_LineInfo_t& l) {
            matches.push_back(false);
            texts.push_back(l.Line);
        };
        grep.Grep("r.txt");
        grep.OnOtherLine = nullptr;

        TLineSearchOptions options;
        options.Invert = random.Pick(2) == 0;
        options.Before = random.Pick(4);
        options.After = random.Pick(4);
        if (random.Pick(2) == 0) options.MaxCount = random.Pick(4);
        if (confirming) options.Confirm = confirm;
        grep.SearchBlockSize = random.BlockSize();
        TLineSearcher searcher(grep, options);
        RecordingSink sink;
        TSearchInput input("r.txt");
        searcher.Search(input, sink);
        const std::vector<SinkEvent> expected = ModelEvents(matches, texts, options);
        ASSERT_EQ(sink.Events, expected)
            << "file " << Show(bytes) << ", invert " << options.Invert << ", -B" << options.Before
            << " -A" << options.After << " -m" << options.MaxCount << ", confirming " << confirming
            << ", block " << grep.SearchBlockSize;
        uint64_t selected = 0;
        for (const SinkEvent& e : expected) selected += e.Kind == ':';
        ASSERT_EQ(sink.Selected, selected);
    }
}

// A caller that looks at no line's text has lines longer than a limit searched as they arrive,
// never held whole: the same lines are reported and handed over, with the same numbers, each
// with its first bytes (a line that ends in a lead byte the replay took over: those and the
// lead). The limit is made tiny so that most lines are long, with lines that end in lead bytes,
// attempts that reach across them, CR LF cut by blocks and NULs.
TEST_F(FastSearchTest, LongLinesAreSearchedAsTheyArrive) {
    RandomCases random(static_cast<uint32_t>(FromEnvironment("SJ_DIFF_SEED", 1996)) + 6);
    auto cut = [](const std::string& whole, const std::string& first) {
        if (whole.starts_with(first)) return true;
        return !first.empty() && !whole.empty() && first.back() == whole.back() &&
               whole.starts_with(first.substr(0, first.size() - 1));
    };
    for (int done = 0; done < 1000;) {
        std::string bytes = random.Pick(3) == 0 ? random.File() : random.LongLinesFile();
        WriteBytes("r.txt", bytes);
        try {
            grep.SetUseFuzzyCharDic(random.Fuzzy());
            grep.SetRegExp(random.Pattern());
        } catch (const ERegExpParser&) {
            continue;
        }
        ++done;
        const bool others = random.Pick(2) == 0;
        auto search = [&](bool reference) {
            auto run = [&] {
                if (!reference) {
                    grep.Grep("r.txt");
                } else if (grep.UsesLiteralSearch()) {
                    grep.GrepLiteral("r.txt");
                } else {
                    grep.GrepAutomaton("r.txt");
                }
            };
            if (others) return SeenLines(grep, run);
            std::vector<SeenLine> lines;
            for (const auto& [lineNo, text] : CollectReports(grep, run))
                lines.push_back({lineNo, text, true});
            return lines;
        };
        const std::vector<SeenLine> expected = search(true);
        grep.SearchBlockSize = random.BlockSize();
        const size_t limits[] = {1, 2, 3, 8, 40};
        grep.LinesCutAfter = limits[random.Pick(std::size(limits))];
        const std::vector<SeenLine> streamed = search(false);
        grep.LinesCutAfter = SIZE_MAX;
        const std::string what = "pattern " + Show(grep.RegExp()) +
                                 (grep.UseFuzzyCharDic() ? " fuzzy" : "") + ", block " +
                                 std::to_string(grep.SearchBlockSize) + ", file " + Show(bytes);
        ASSERT_EQ(streamed.size(), expected.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i) {
            ASSERT_EQ(streamed[i].LineNo, expected[i].LineNo) << what;
            ASSERT_EQ(streamed[i].Reported, expected[i].Reported) << what;
            ASSERT_TRUE(cut(expected[i].Text, streamed[i].Text))
                << what << "\nline " << expected[i].LineNo << ": " << Show(streamed[i].Text);
        }
        if (const auto& automaton = grep.CurrentCache().Bytes) {
            ASSERT_NO_THROW(automaton->Validate()) << what;
        }
    }
}

// The line searcher lets the grep stream long lines only for a sink that shows none: a count
// agrees with the lines the model selects, with inversion and the most lines to select.
TEST_F(FastSearchTest, ACountNeedsNoWholeLines) {
    class CountingSink : public RecordingSink {
      public:
        bool ShowsLines() const override { return false; }
    };
    RandomCases random(static_cast<uint32_t>(FromEnvironment("SJ_DIFF_SEED", 1996)) + 7);
    for (int done = 0; done < 300;) {
        std::string bytes = random.LongLinesFile();
        WriteBytes("r.txt", bytes);
        try {
            grep.SetRegExp(random.Pattern());
        } catch (const ERegExpParser&) {
            continue;
        }
        ++done;
        uint64_t matching = 0;
        grep.OnMatch = [&](TGrep&, const RE_LineInfo_t&) { ++matching; };
        grep.Grep("r.txt");
        const uint64_t lines = ReaderLines(bytes).size();
        TLineSearchOptions options;
        options.Invert = random.Pick(2) == 0;
        if (random.Pick(3) == 0) options.MaxCount = random.Pick(4);
        options.LongLine = 1 + random.Pick(20);
        grep.SearchBlockSize = random.BlockSize();
        TLineSearcher searcher(grep, options);
        CountingSink sink;
        TSearchInput input("r.txt");
        searcher.Search(input, sink);
        const uint64_t selected = options.Invert ? lines - matching : matching;
        ASSERT_EQ(sink.Selected, std::min(selected, options.MaxCount))
            << "file " << Show(bytes) << ", invert " << options.Invert << ", block "
            << grep.SearchBlockSize;
        ASSERT_EQ(grep.LinesCutAfter, SIZE_MAX);  // for this search only
    }
}

// Context groups that reach across many window ends and overlap: lines of every length up to
// far more than a block, matches close together and far apart, CR LF and lone CR line ends.
TEST_F(FastSearchTest, ContextAcrossWindowEnds) {
    std::string bytes;
    std::vector<bool> matches;
    std::vector<std::string> texts;
    for (int i = 1; i <= 240; ++i) {
        const bool hit = i % 23 == 0 || i % 23 == 2 || i == 1 || i == 240;
        std::string text = std::to_string(i) + std::string(static_cast<size_t>(i * 37 % 700), 'x');
        if (hit) text += " hit";
        bytes += text + (i % 5 == 0 ? "\r\n" : i % 7 == 0 ? "\r" : "\n");
        matches.push_back(hit);
        texts.push_back(text);
    }
    WriteBytes("c.txt", bytes);
    grep.SetRegExp("h[i]t");
    for (size_t block : {1, 7, 64, 1000, 102400}) {
        for (auto [before, after] : {std::pair{0, 1}, {1, 0}, {2, 2}, {10, 3}, {0, 30}}) {
            TLineSearchOptions options;
            options.Before = static_cast<size_t>(before);
            options.After = static_cast<size_t>(after);
            grep.SearchBlockSize = block;
            TLineSearcher searcher(grep, options);
            RecordingSink sink;
            TSearchInput input("c.txt");
            searcher.Search(input, sink);
            ASSERT_EQ(sink.Events, ModelEvents(matches, texts, options))
                << "block " << block << ", -B" << before << " -A" << after;
        }
    }
}

// ---- the grep's contract through the fast search ----

TEST_F(FastSearchTest, ProgressHandlersAndCancel) {
    std::string bytes;
    for (int i = 0; i < 40000; ++i) bytes += "1/1/1996\tline " + std::to_string(i) + "\r\n";
    WriteBytes("f.txt", bytes);
    grep.SetRegExp("1996");
    ASSERT_NE(Strategy(), TSearchPlan::TStrategy::Reference);

    // BytesRead grows while the search runs, and is 0 again afterwards.
    std::vector<uint64_t> seen;
    grep.OnMatch = [&](TGrep& sender, const RE_LineInfo_t&) {
        EXPECT_EQ(sender.Reader(), nullptr);
        seen.push_back(sender.BytesRead());
    };
    grep.Grep("f.txt");
    ASSERT_EQ(seen.size(), 40000u);
    EXPECT_GT(seen.front(), 0u);
    EXPECT_EQ(seen.back(), bytes.size());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(grep.BytesRead(), 0u);

    // Messages run after every block; a cancel set there stops before the next line.
    int blocks = 0, reported = 0;
    grep.OnMatch = [&](TGrep&, const RE_LineInfo_t&) { ++reported; };
    auto previous = SetProcessMessagesHook([&] {
        if (++blocks == 3) grep.Cancel = true;
    });
    grep.SearchBlockSize = 1000;
    EXPECT_THROW(grep.Grep("f.txt"), EGrepCancel);
    SetProcessMessagesHook(previous);
    EXPECT_LT(reported, 200);
}

TEST_F(FastSearchTest, AHandlerMayAssignPatternsAndSearchAgain) {
    WriteBytes("f.txt", "ab1\nab2\nab3\n");
    WriteBytes("g.txt", "ab9\n");
    grep.SetRegExp("ab[0-9]");
    Reports outer, inner;
    grep.OnMatch = [&](TGrep& sender, const RE_LineInfo_t& info) {
        outer.emplace_back(info.LineNo, info.Line);
        for (int i = 0; i < 40; ++i) sender.SetRegExp("x" + std::to_string(i) + "|y");
        sender.SetRegExp("ab[0-9]");
        auto handler = sender.OnMatch;
        sender.OnMatch = [&](TGrep&, const RE_LineInfo_t& i) {
            inner.emplace_back(i.LineNo, i.Line);
        };
        sender.Grep("g.txt");
        sender.OnMatch = handler;
    };
    grep.Grep("f.txt");
    EXPECT_EQ(outer, (Reports{{1, "ab1"}, {2, "ab2"}, {3, "ab3"}}));
    EXPECT_EQ(inner.size(), 3u);
}

// A handler stops the search by StopSearch, a plain return: no handler is called after it, and
// the search returns normally - through the fast search, each reference routine and the lazy
// walk, with and without the other lines, whether the stop comes from a report or another line.
TEST_F(FastSearchTest, AHandlerStopsTheSearchWithoutThrowing) {
    std::string bytes;
    for (int i = 0; i < 3000; ++i) bytes += i % 3 == 0 ? "abc x\n" : "other\n";
    WriteBytes("f.txt", bytes);
    using TRun = std::function<void(TGrep&)>;
    const std::pair<const char*, TRun> runs[] = {
        {"fast", [](TGrep& g) { g.Grep("f.txt"); }},
        {"automaton", [](TGrep& g) { g.GrepAutomaton("f.txt"); }},
        {"literal", [](TGrep& g) { g.GrepLiteral("f.txt"); }},
    };
    for (const auto& [name, run] : runs) {
        for (bool lazily : {false, true}) {
            for (bool others : {false, true}) {
                TGrep g(nullptr);
                if (lazily) g.DfaBudget.States = 0;
                g.SetRegExp(lazily ? "ab(c|d) x" : "abc x");
                if (lazily && std::string(name) == "literal") continue;
                g.SearchBlockSize = 61;
                int reports = 0, otherLines = 0;
                bool afterStop = false;
                g.OnMatch = [&](TGrep& sender, const RE_LineInfo_t&) {
                    afterStop = afterStop || reports + otherLines >= 5;
                    if (++reports == 3 && !others) sender.StopSearch();
                };
                if (others) {
                    g.OnOtherLine = [&](TGrep& sender, const RE_LineInfo_t&) {
                        afterStop = afterStop || reports + otherLines >= 5;
                        if (reports + ++otherLines == 5) sender.StopSearch();
                    };
                }
                EXPECT_NO_THROW(run(g)) << name;
                EXPECT_FALSE(afterStop) << name << " lazily " << lazily << " others " << others;
                EXPECT_EQ(reports + otherLines, others ? 5 : 3) << name << " " << lazily;
            }
        }
    }
}

TEST_F(FastSearchTest, ErrorsAsTheReaderRaisesThem) {
    grep.SetRegExp("abc");
    grep.OnMatch = [](TGrep&, const RE_LineInfo_t&) {};
    try {
        grep.Grep("missing.txt");
        FAIL();
    } catch (const EFileNotFound& e) {
        EXPECT_STREQ(e.what(), "No such file or directory");
    }
    WriteBytes("f.txt", "abc\nabc\n");
    int calls = 0;
    grep.OnMatch = [&](TGrep&, const RE_LineInfo_t&) {
        if (++calls == 1) throw EEndOfFile();
    };
    EXPECT_NO_THROW(grep.Grep("f.txt"));  // the end of the data, as the handler says
    EXPECT_EQ(calls, 1);
}

// One compiled pattern serves greps on several threads at once: each grows its own byte
// automaton or lazily made states, so all find the reference's lines while the pattern itself
// stays as compiled (the same plan, the same valid DFA).
TEST_F(FastSearchTest, ThreadsShareOneCompiledPattern) {
    std::string bytes;
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) bytes += "abcx1\x82\xA0\n"[random() % 9];
    WriteBytes("f.txt", bytes);
    for (bool lazily : {false, true}) {
        TGrep compiled(nullptr);
        if (lazily) compiled.DfaBudget.States = 0;
        compiled.SetRegExp("(a|b)*c.(x|1)+[ab]");
        ASSERT_EQ(compiled.CurrentDFA().Lazy != nullptr, lazily);
        grep.SetRegExp("(a|b)*c.(x|1)+[ab]");
        const Reports expected = Reference("f.txt");
        const TSearchPlan* plan = TSearchPlan::Of(compiled.CurrentDFA());
        std::vector<Reports> found(4);
        std::vector<std::thread> threads;
        for (Reports& reports : found) {
            threads.emplace_back([&compiled, &reports] {
                TGrep worker(nullptr);
                worker.UseCompiledOf(compiled);
                worker.SearchBlockSize = 61;
                for (int round = 0; round < 3; ++round)
                    reports = CollectReports(worker, [&] { worker.Grep("f.txt"); });
            });
        }
        for (std::thread& thread : threads) thread.join();
        for (const Reports& reports : found) EXPECT_EQ(reports, expected) << lazily;
        EXPECT_EQ(TSearchPlan::Of(compiled.CurrentDFA()), plan);
        EXPECT_NO_THROW(compiled.CurrentDFA().Validate());
    }
}

TEST_F(FastSearchTest, TheByteAutomatonRebuildsWhenItsBudgetIsSpent) {
    std::string bytes;
    std::mt19937 random(3);
    for (int i = 0; i < 3000; ++i) bytes += "abcx1\x82\xA0\n"[random() % 9];
    WriteBytes("f.txt", bytes);
    grep.SetRegExp("(a|b)*c.(x|1)+[ab]");
    Reports expected = Reference("f.txt");
    grep.CurrentCache().Bytes->SetBudget(64);
    EXPECT_EQ(Fast("f.txt", 100), expected);
    EXPECT_GT(grep.CurrentCache().Bytes->Rebuilds(), 0u);
}

}  // namespace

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
