// The grep's contract through the fast search: progress, handlers, cancel, a handler's stop,
// errors as the reader raises them, threads sharing one compiled pattern and the byte automaton's
// budget. Part of the grep_fast_test program.
#include "tests/FastSearchTestSupport.h"

namespace {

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
