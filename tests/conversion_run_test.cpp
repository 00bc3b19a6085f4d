// End to end: schedule files through the conversion run, and the tools sjgrep and scdconv.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/ConversionRun.h"
#include "app/RunMessages.h"
#include "grep/TxtFile.h"
#include "platform/Application.h"
#include "regex/RegExpError.h"
#include "tests/CliRunner.h"
#include "tests/FakeView.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class ConversionRunTest : public TempDirTest {
  protected:
    RunOutcome Convert(const std::string& file, const std::string& year = "1996") {
        Year = year;
        return Run.Run(file, year);
    }
    std::string Day(const std::string& name) { return ReadBytes(fs::path(Year) / name); }
    size_t FileCount(const std::string& dir) {
        if (!fs::exists(dir)) return 0;
        return static_cast<size_t>(
            std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    }

    std::string Year = "1996";
    TGrep Grep{nullptr};
    std::vector<std::string> Converted;
    FakeView View;
    TRecordConverter Converter{[this] { return Year; }, Converted, View};
    TConversionRun Run{Grep, Converter, Converted, View};
};

}  // namespace

TEST_F(ConversionRunTest, FixedMessagesAreTheProgramsBytes) {
    EXPECT_EQ(runmsg::Finished(),
              "\x95\xCF\x8A\xB7\x82\xAA\x8FI\x82\xED\x82\xE8\x82\xDC\x82\xB5\x82\xBD");
    EXPECT_EQ(runmsg::NoData("1996"),
              "1996\x94N\x82\xCC\x83"
              "f\x81[\x83^\x82\xCD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81I");
    EXPECT_EQ(runmsg::DialogCancelled(),
              "\x95\xCF\x8A\xB7\x8D\xEC\x8B\xC6\x82\xF0\x92\x86\x8E~\x82\xB5\x82\xDC\x82\xB7");
}

TEST_F(ConversionRunTest, ConvertsEveryLineEndingAndOnlyTheYear) {
    std::string records =
        Sj("1/2/1996\t初詣\r\n3/15/1996\t会議\n3/15/1996\t歯医者\r4/1/1997\t入社式\r\n12/31/"
           "1996\t大晦日");
    WriteBytes("old.scd", records);
    RunOutcome outcome = Convert("old.scd");
    EXPECT_EQ(outcome.Result, RunResult::Converted);
    EXPECT_EQ(outcome.Message, runmsg::Finished());
    EXPECT_EQ(outcome.Count, 4);
    EXPECT_EQ(Day("SCD19960102.dat"), Sj("初詣\r\n"));
    EXPECT_EQ(Day("SCD19960315.dat"), Sj("会議\r\n歯医者\r\n"));
    EXPECT_EQ(Day("SCD19961231.dat"), Sj("大晦日\r\n"));
    EXPECT_EQ(FileCount("1996"), 3u);
    EXPECT_FALSE(fs::exists("1997"));
    // After the run: status list empty, progress at 0 with the last range.
    EXPECT_TRUE(View.Items.empty());
    EXPECT_EQ(View.Position, 0);
    EXPECT_EQ(View.Max, 4);

    // Another year of the same file, and the same run again: the same files.
    EXPECT_EQ(Convert("old.scd", "1997").Count, 1);
    EXPECT_EQ(Day("SCD19970401.dat"), Sj("入社式\r\n"));
    Convert("old.scd", "1996");
    EXPECT_EQ(ReadBytes("1996/SCD19960315.dat"), Sj("会議\r\n歯医者\r\n"));
}

TEST_F(ConversionRunTest, ShowsEachRecordWhileItRuns) {
    WriteBytes("old.scd", "1/1/1996\ta\n1/2/1996\tb\n1/3/1996\tc\n");
    std::vector<std::vector<std::string>> shown;
    Grep.OnMatch = nullptr;
    auto previous =
        SetProcessMessagesHook([&] { shown.push_back(View.Items); });  // the window repaints
    Convert("old.scd");
    SetProcessMessagesHook(previous);
    EXPECT_NE(std::find(shown.begin(), shown.end(), std::vector<std::string>{"b"}), shown.end());
    EXPECT_EQ(View.Positions, (std::vector<int>{0, 1, 2, 0}));
}

TEST_F(ConversionRunTest, RecordsAcrossTheBlockBoundary) {
    std::string bytes;
    int n = 0;
    while (bytes.size() < TTxtFile::BufferSize * 2 + 500) {
        ++n;
        bytes += std::to_string(n % 12 + 1) + "/" + std::to_string(n % 28 + 1) + "/1996\t" +
                 Sj("予定") + std::to_string(n) + "\r\n";
    }
    WriteBytes("big.scd", bytes);
    RunOutcome outcome = Convert("big.scd");
    EXPECT_EQ(outcome.Count, n);
    size_t lines = 0;
    for (const auto& entry : fs::directory_iterator("1996")) {
        std::string content = ReadBytes(entry.path());
        lines += static_cast<size_t>(std::count(content.begin(), content.end(), '\n'));
    }
    EXPECT_EQ(lines, static_cast<size_t>(n));  // nothing lost, days with several records included
}

TEST_F(ConversionRunTest, NoDataEmptyAndMissingFiles) {
    WriteBytes("none.scd", "1/1/1997\tx\n");
    WriteBytes("empty.scd", "");
    RunOutcome none = Convert("none.scd");
    EXPECT_EQ(none.Result, RunResult::NoData);
    EXPECT_EQ(none.Message, runmsg::NoData("1996"));
    EXPECT_EQ(Convert("empty.scd").Result, RunResult::NoData);

    RunOutcome missing = Convert("missing.scd");
    EXPECT_EQ(missing.Result, RunResult::Failed);
    EXPECT_EQ(missing.Message, runmsg::FileNotOpened("missing.scd", "No such file or directory"));

    fs::create_directory("folder.scd");
    RunOutcome unreadable = Convert("folder.scd");
    EXPECT_EQ(unreadable.Result, RunResult::Failed);
    EXPECT_NE(unreadable.Message.find("Is a directory"), std::string::npos);
}

TEST_F(ConversionRunTest, BadDateAfterGoodOnesIsReportedWithItsLine) {
    WriteBytes("bad.scd",
               "1/1/1996\tgood\n1/2/1996\tgood too\nmemo 1996 without a date\n1/3/1996\tnever\n");
    RunOutcome outcome = Convert("bad.scd");
    EXPECT_EQ(outcome.Result, RunResult::Failed);
    EXPECT_EQ(outcome.Count, 2);
    EXPECT_EQ(outcome.Message, runmsg::BadRecordDate(3, "memo 1996 without a date", 2));
    EXPECT_NE(outcome.Message.find(Sj("3行目")), std::string::npos);
    EXPECT_EQ(FileCount("1996"), 2u);  // the records before keep their files
    EXPECT_FALSE(fs::exists("1996/SCD19960103.dat"));

    WriteBytes("first.scd", "\t1996 no date\n");
    RunOutcome first = Convert("first.scd");
    EXPECT_EQ(first.Result, RunResult::Failed);  // never the no-data message
    EXPECT_EQ(first.Count, 0);
}

TEST_F(ConversionRunTest, OddDatesKeepTheirText) {
    WriteBytes("odd.scd", "//3//15\tx 1996\n03/5\ty 1996\n 3/15\tz 1996\n3/15/1996 memo\n");
    EXPECT_EQ(Convert("odd.scd").Count, 4);
    EXPECT_EQ(Day("SCD19960315.dat"), "x 1996\r\n");  // the memo's empty text adds nothing
    EXPECT_EQ(Day("SCD199600305.dat"), "y 1996\r\n");
    EXPECT_EQ(Day("SCD19960 315.dat"), "z 1996\r\n");
}

TEST_F(ConversionRunTest, UnwritableOutputIsReported) {
    fs::create_directories("1996/SCD19960102.dat");  // a folder where the file must go
    WriteBytes("old.scd", "1/1/1996\ta\n1/2/1996\tb\n");
    RunOutcome outcome = Convert("old.scd");
    EXPECT_EQ(outcome.Result, RunResult::Failed);
    EXPECT_EQ(outcome.Count, 1);
    EXPECT_NE(outcome.Message.find(Sj("2行目")), std::string::npos);
    EXPECT_EQ(Day("SCD19960101.dat"), "a\r\n");
}

TEST_F(ConversionRunTest, CancelIsReportedAsCancelled) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "1/1/1996\tline\n";
    WriteBytes("long.scd", bytes);
    auto previous = SetProcessMessagesHook([&] {
        if (Converted.size() == 3) Grep.Cancel = true;
    });
    RunOutcome outcome = Convert("long.scd");
    SetProcessMessagesHook(previous);
    EXPECT_EQ(outcome.Result, RunResult::Cancelled);
    EXPECT_EQ(outcome.Count, 3);
    EXPECT_EQ(outcome.Message, runmsg::Cancelled(3));
}

TEST_F(ConversionRunTest, PatternErrorsReachTheCaller) {
    WriteBytes("old.scd", "1/1\ta 1996\n");
    Run.Begin();
    EXPECT_THROW(Run.Search("old.scd", "+1996"),
                 ERegExpParser);  // a sign before the year is no pattern
    EXPECT_FALSE(Run.Running());
    EXPECT_EQ(Convert("old.scd", " 1996").Result,
              RunResult::Converted);  // the text as typed is the pattern
    EXPECT_EQ(ReadBytes(" 1996/SCD 19960101.dat"), "a 1996\r\n");
}

TEST_F(ConversionRunTest, ScdconvConvertsFromTheTerminal) {
    WriteBytes("old.scd", Sj("3/15/1996\t会議\r\n1/1/1997\t元旦\r\n"));
    CliResult r =
        RunTool("cli/scdconv", {"-C", "new/out", "old.scd"});  // FILE relative to the start
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(r.Out, "変換が終わりました\n");
    EXPECT_EQ(ReadBytes("new/out/1996/SCD19960315.dat"), Sj("会議\r\n"));

    CliResult y = RunTool("cli/scdconv", {"--year", "1997", "old.scd"});
    EXPECT_EQ(y.Exit, 0);
    EXPECT_EQ(ReadBytes("1997/SCD19970101.dat"), Sj("元旦\r\n"));

    CliResult none = RunTool("cli/scdconv", {"--year", "2001", "old.scd"});
    EXPECT_EQ(none.Exit, 1);
    EXPECT_EQ(none.Out, "2001年のデータはありません！\n");

    for (const char* bad : {"1899", "2101", "abc", ""}) {
        CliResult usage = RunTool("cli/scdconv", {"--year", bad, "old.scd"}, true);
        EXPECT_EQ(usage.Exit, 2) << bad;
        EXPECT_NE(usage.Out.find("scdconv: YEAR must be a year from 1900 to 2100"),
                  std::string::npos)
            << usage.Out;
    }
    CliResult missing = RunTool("cli/scdconv", {"missing.scd"}, true);
    EXPECT_EQ(missing.Exit, 2);
    EXPECT_NE(missing.Out.find("missing.scd"), std::string::npos);
    EXPECT_EQ(RunTool("cli/scdconv", {}).Exit, 2);
    // The text as typed: "$7CC" passes the integer test (1996) and is the pattern.
    EXPECT_EQ(RunTool("cli/scdconv", {"--year", "$7CC", "old.scd"}).Exit, 1);
    CliResult sign = RunTool("cli/scdconv", {"--year", "+1996", "old.scd"}, true);
    EXPECT_EQ(sign.Exit, 2);
    EXPECT_NE(sign.Out.find("is not a valid pattern"), std::string::npos);
}

TEST_F(ConversionRunTest, SjgrepPrintsLinesAndStatuses) {
    WriteBytes("a.scd", Sj("3/15/1996\t会議\r\nnothing\r\n１９９６年\r\n"));
    WriteBytes("b.scd", "1996\n");
    CliResult one = RunTool("cli/sjgrep", {"1996", "a.scd"});
    EXPECT_EQ(one.Exit, 0);
    EXPECT_EQ(one.Out, "1:3/15/1996\t会議\n");

    CliResult fuzzy = RunTool("cli/sjgrep", {"--fuzzy", "1996", "a.scd", "b.scd"});
    EXPECT_EQ(fuzzy.Out, "a.scd:1:3/15/1996\t会議\na.scd:3:１９９６年\nb.scd:1:1996\n");

    CliResult raw = RunTool("cli/sjgrep", {"--bytes", "--", Sj("会"), "a.scd"});
    EXPECT_EQ(raw.Out, "1:" + Sj("3/15/1996\t会議") + "\n");

    EXPECT_EQ(RunTool("cli/sjgrep", {"2001", "a.scd"}).Exit, 1);

    CliResult missing = RunTool("cli/sjgrep", {"1996", "missing.scd", "b.scd"}, true);
    EXPECT_EQ(missing.Exit, 2);
    EXPECT_NE(missing.Out.find("sjgrep: missing.scd: No such file or directory\n"),
              std::string::npos);
    EXPECT_NE(missing.Out.find("b.scd:1:1996\n"),
              std::string::npos);  // the other files are still searched

    CliResult bad = RunTool("cli/sjgrep", {"19(6", "a.scd"}, true);
    EXPECT_EQ(bad.Exit, 2);
    EXPECT_EQ(bad.Out, "sjgrep: 右(閉じ)括弧が必要です (byte 5 of the pattern)\n");
    EXPECT_EQ(RunTool("cli/sjgrep", {}).Exit, 2);  // no PATTERN (no FILE reads standard input)
}
