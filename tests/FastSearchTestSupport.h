// What the fast search's tests share (grep_fast_test.cpp, grep_fast_lines_test.cpp,
// grep_fast_contract_test.cpp, grep_fast_lazy_test.cpp, grep_fast_byte_loops_test.cpp, one test
// program): the fixture that runs a pattern through the fast search and through the reference
// routines, the generator of random patterns and CP932 files, and the bytes shown readably.
#pragma once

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

inline std::string Show(const std::string& bytes) {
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

inline std::string Show(const Reports& reports) {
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

inline size_t FromEnvironment(const char* name, size_t fallback) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::strtoull(value, nullptr, 10) : fallback;
}
