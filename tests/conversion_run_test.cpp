// End to end: schedule files through the conversion run, and the tools sjgrep and scdconv.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "conversion/ConversionRun.h"
#include "conversion/ErrorReasons.h"
#include "conversion/RunMessages.h"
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
    TConvertedTexts Converted;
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

// The window takes the run messages from the Japanese catalog built into the program, so they
// are Japanese under this test's C locale as under any other: every line of every message holds
// Japanese (kana or Japanese punctuation), none fell back to its English.
TEST(RunMessagesTest, TheWindowsMessagesAreJapaneseInEveryLocale) {
    std::vector<std::string> messages = {runmsg::Finished(),
                                         runmsg::NoData("1996"),
                                         runmsg::DialogCancelled(),
                                         runmsg::NotShiftJis("a.scd"),
                                         runmsg::NearlyUtf8("a.scd", 7),
                                         runmsg::BadRecordDate(3, "x"),
                                         runmsg::NoSuchDate(2, "2/30", 2, 30, "1996"),
                                         runmsg::NoTabReason(),
                                         runmsg::FolderBusy("1996"),
                                         runmsg::WaitingForFolder(),
                                         runmsg::WaitCancelled(),
                                         runmsg::ReplaceQuestion(2),
                                         runmsg::ReplaceDeclined(),
                                         runmsg::Cancelled(0, 0),
                                         runmsg::Cancelled(3, 1),
                                         runmsg::Cancelled(3, 1, 2),
                                         runmsg::Cancelled(0, 0, 2),
                                         runmsg::UnexpectedError("x"),
                                         runmsg::OutOfMemory(),
                                         runmsg::NotFinished(1, 1)};
    for (int error : {ENOENT, EACCES, EPERM, EISDIR, ENOTDIR, EEXIST, ENOSPC, EDQUOT, EROFS,
                      ENAMETOOLONG, EMFILE, ENFILE, EIO, EXDEV}) {
        messages.push_back(runmsg::FileNotOpened("a.scd", error));
        messages.push_back(runmsg::FileNotRead("a.scd", error));
        messages.push_back(runmsg::FolderNotUsable("1996", error));
        messages.push_back(runmsg::DayFileNotWritten("1996/SCD19960101.dat", error));
    }
    auto hasJapanese = [](const std::string& utf8) {
        for (size_t i = 0; i + 1 < utf8.size(); ++i)
            if (static_cast<unsigned char>(utf8[i]) == 0xE3) return true;  // kana, 「」、。
        return false;
    };
    for (const std::string& message : messages) {
        std::istringstream lines(Cp932ToUtf8(message));
        for (std::string line; std::getline(lines, line);) EXPECT_TRUE(hasJapanese(line)) << line;
    }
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
    EXPECT_EQ(View.Positions, (std::vector<int64_t>{0, 1, 2, 0}));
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
    EXPECT_EQ(missing.Message, runmsg::FileNotOpened("missing.scd", ENOENT));

    fs::create_directory("folder.scd");  // a folder chosen as the file cannot be opened
    RunOutcome folder = Convert("folder.scd");
    EXPECT_EQ(folder.Result, RunResult::Failed);
    EXPECT_EQ(folder.Message, runmsg::FileNotOpened("folder.scd", EISDIR));
    EXPECT_FALSE(fs::exists("1996"));

    std::string longName(300, 'x');  // advice that fits: the name, not the disk
    RunOutcome tooLong = Convert(longName);
    EXPECT_EQ(tooLong.Message, runmsg::FileNotOpened(longName, ENAMETOOLONG));
    EXPECT_NE(tooLong.Message.find(runmsg::ReadAdvice(ENAMETOOLONG)), std::string::npos);
    EXPECT_EQ(tooLong.Message.find(runmsg::WriteAdvice(ENOSPC)), std::string::npos);
}

TEST_F(ConversionRunTest, BadDateAfterGoodOnesIsReportedWithItsLine) {
    WriteBytes("bad.scd",
               "1/1/1996\tgood\n1/2/1996\tgood too\nmemo 1996 without a date\n1/3/1996\tnever\n");
    RunOutcome outcome = Convert("bad.scd");
    EXPECT_EQ(outcome.Result, RunResult::Failed);
    EXPECT_EQ(outcome.Count, 2);
    EXPECT_EQ(outcome.DayFiles, 2);
    EXPECT_EQ(outcome.Message, runmsg::BadRecordDate(3, "memo 1996 without a date") + "\n" +
                                   runmsg::NotFinished(2, 2));
    EXPECT_NE(outcome.Message.find(Sj("3行目")), std::string::npos);
    EXPECT_EQ(FileCount("1996"), 2u);  // the records before keep their files
    EXPECT_FALSE(fs::exists("1996/SCD19960103.dat"));

    WriteBytes("first.scd", "\t1996 no date\n");
    RunOutcome first = Convert("first.scd");
    EXPECT_EQ(first.Result, RunResult::Failed);  // never the no-data message
    EXPECT_EQ(first.Count, 0);

    WriteBytes("nosuch.scd", "1/1/1996\tgood\n2/30/1996\tnever\n");
    RunOutcome nosuch = Convert("nosuch.scd");
    EXPECT_EQ(nosuch.Message, runmsg::NoSuchDate(2, "2/30/1996\tnever", 2, 30, "1996") + "\n" +
                                  runmsg::NotFinished(1, 1));
    EXPECT_NE(nosuch.Message.find(Sj("1996年2月30日という日付はありません")), std::string::npos);
}

TEST_F(ConversionRunTest, RecordsGoWhereTheirDateSays) {
    WriteBytes("odd.scd",
               "//3//15\tx 1996\n03/5\ty 1996\n 3/15\tz 1996\n3/15/1996 memo\n" +
                   Sj("12/24/1997\t1996年の反省会\n12/24/97\t1996年\n12/24/96\t1996年\n"));
    RunOutcome outcome = Convert("odd.scd");
    EXPECT_EQ(outcome.Count, 5);
    EXPECT_EQ(outcome.DayFiles, 3);
    EXPECT_EQ(outcome.OtherYearLines, 2);
    EXPECT_EQ(Day("SCD19960315.dat"), "x 1996\r\nz 1996\r\n");  // the memo adds nothing
    EXPECT_EQ(Day("SCD19960305.dat"), "y 1996\r\n");
    EXPECT_EQ(Day("SCD19961224.dat"), Sj("1996年\r\n"));
    EXPECT_EQ(FileCount("1996"), 3u);
    EXPECT_EQ(fs::path(outcome.Folder).filename(), "1996");
}

TEST_F(ConversionRunTest, UnwritableOutputIsReported) {
    fs::create_directories("1996/SCD19960102.dat");  // a folder where the file must go
    WriteBytes("old.scd", "1/1/1996\ta\n1/2/1996\tb\n1/3/1996\tc\n");
    RunOutcome outcome = Convert("old.scd");
    EXPECT_EQ(outcome.Result, RunResult::Failed);
    EXPECT_EQ(outcome.Count, 1);
    EXPECT_EQ(outcome.Message,
              runmsg::DayFileNotWritten((Dir / "1996/SCD19960102.dat").string(), EISDIR) + "\n" +
                  runmsg::NotFinished(1, 1));
    EXPECT_EQ(Day("SCD19960101.dat"), "a\r\n");
    EXPECT_FALSE(fs::exists("1996/SCD19960103.dat"));
    EXPECT_EQ(FileCount("1996"), 2u);  // no temporary file left
}

TEST_F(ConversionRunTest, TheYearFolderOrNothing) {
    WriteBytes("1996", "a file named like the folder");
    WriteBytes("old.scd", "1/1/1996\ta\n");
    RunOutcome outcome = Convert("old.scd");
    EXPECT_EQ(outcome.Result, RunResult::Failed);
    EXPECT_EQ(outcome.Message, runmsg::FolderNotUsable((Dir / "1996").string(), ENOTDIR) + "\n" +
                                   runmsg::NotFinished(0, 0));
    EXPECT_NE(outcome.Message.find("1996"), std::string::npos);
    EXPECT_EQ(FileCount("."), 2u);  // nothing written beside it
    EXPECT_EQ(ReadBytes("1996"), "a file named like the folder");
}

// The folder is looked up when the run writes, not while it reads: a folder moved away during
// the search keeps what it held, and the run's files go where the year folder is named now.
TEST_F(ConversionRunTest, TheYearFolderIsOpenedOnlyToWrite) {
    fs::create_directory("1996");
    WriteBytes("1996/SCD19960101.dat", "earlier\r\n");
    WriteBytes("old.scd", "1/1/1996\ta\n1/2/1996\tb\n1/3/1996\tc\n");
    bool renamed = false;
    auto previous = SetProcessMessagesHook([&] {
        if (Converted.size() == 1 && !renamed) {
            fs::rename("1996", "moved");
            renamed = true;
        }
    });
    RunOutcome outcome = Convert("old.scd");
    SetProcessMessagesHook(previous);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(outcome.Result, RunResult::Converted);
    EXPECT_EQ(FileCount("1996"), 3u);
    EXPECT_EQ(ReadBytes("moved/SCD19960101.dat"), "earlier\r\n");
    EXPECT_EQ(FileCount("moved"), 1u);
    EXPECT_EQ(outcome.Folder, (Dir / "1996").string());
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
    EXPECT_EQ(outcome.Message, runmsg::Cancelled(3, 1));
    EXPECT_EQ(Day("SCD19960101.dat"), "line\r\nline\r\nline\r\n");  // kept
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

TEST_F(ConversionRunTest, Utf8FilesAreRefusedShiftJisOnesConverted) {
    struct Case {
        const char* name;
        std::string bytes;
        bool refused;
    } cases[] = {
        {"byte order mark",
         "\xEF\xBB\xBF"
         "3/15/1996\tx\r\n",
         true},
        {"UTF-8 kanji", "3/15/1996\t\xE4\xBC\x9A\xE8\xAD\xB0\r\n", true},  // 会議
        {"UTF-8 without the year", "3/15/1997\t\xE4\xBC\x9A\r\n", true},
        {"UTF-8 four bytes", "3/15/1996\t\xF0\x9F\x98\x80\r\n", true},
        {"CP932 half-width katakana", Sj("3/15/1996\tﾐｰﾃｨﾝｸﾞ　10:00\r\n"), false},
        {"CP932 kanji", Sj("3/15/1996\t会議\r\n"), false},
        {"ASCII", "3/15/1996\tmeeting\r\n", false},
        {"two-byte sequences only", "3/15/1996\tcaf\xC3\xA9\r\n", false},
        {"overlong form", "3/15/1996\t\xE0\x80\xAF\r\n", false},
        {"surrogate", "3/15/1996\t\xED\xA0\x80\r\n", false},
        {"cut off at the end", "3/15/1996\t\xE4\xBC", false},
    };
    for (const Case& c : cases) {
        fs::remove_all("1996");
        WriteBytes("in.scd", c.bytes);
        RunOutcome outcome = Convert("in.scd");
        if (c.refused) {
            EXPECT_EQ(outcome.Result, RunResult::Failed) << c.name;
            EXPECT_EQ(outcome.Message, runmsg::NotShiftJis("in.scd")) << c.name;
            EXPECT_FALSE(fs::exists("1996")) << c.name;
        } else {
            EXPECT_EQ(outcome.Result, RunResult::Converted) << c.name;
            EXPECT_TRUE(fs::exists("1996/SCD19960315.dat")) << c.name;
        }
    }
}

// A UTF-8 file with a few bytes that are not UTF-8 is still refused, naming the first such line;
// so is such a stream, read through standard input.
TEST_F(ConversionRunTest, NearlyUtf8FilesAreRefusedNamingTheLine) {
    std::string text;
    for (int line = 1; line <= 100; ++line) {
        text += "3/15/1996\t\xE4\xBC\x9A\xE8\xAD\xB0";  // 会議 in UTF-8
        if (line == 7) text += Sj("会");                // and one character in CP932
        text += "\r\n";
    }
    WriteBytes("in.scd", text);
    RunOutcome outcome = Convert("in.scd");
    EXPECT_EQ(outcome.Result, RunResult::Failed);
    EXPECT_EQ(outcome.Message, runmsg::NearlyUtf8("in.scd", 7));
    EXPECT_FALSE(fs::exists("1996"));

    CliResult stream =
        RunCommand("cat in.scd | " + ToolCommand("cli/scdconv", {"/dev/stdin"}) + " 2>&1");
    EXPECT_EQ(stream.Exit, 2);
    EXPECT_NE(stream.Out.find("(line 7 has bytes that are not valid UTF-8)"), std::string::npos)
        << stream.Out;
    EXPECT_FALSE(fs::exists("1996"));
}

TEST_F(ConversionRunTest, ACheckReportsWithoutWriting) {
    WriteBytes("old.scd",
               "1/1/1996\ta\n1/1/1996\tb\n2/30/1996\tc\n12/24/1997\t1996\nmemo 1996\n"
               "1/2/1996\td\n");
    Run.Begin();
    CheckReport report = Run.Check("old.scd", "1996");
    EXPECT_EQ(report.Records, 3);
    EXPECT_EQ(report.DayFiles, 2);
    EXPECT_EQ(report.OtherYearLines, 1);
    ASSERT_EQ(report.Problems.size(), 2u);
    EXPECT_EQ(report.Problems[0].LineNo, 3);
    EXPECT_EQ(report.Problems[0].Reason, runmsg::NoSuchDateReason(2, 30, "1996"));
    EXPECT_EQ(report.Problems[1].LineNo, 5);
    EXPECT_EQ(report.Problems[1].Reason, runmsg::BadRecordDateReason());
    EXPECT_TRUE(report.FileProblem.empty());
    EXPECT_FALSE(fs::exists("1996"));

    WriteBytes("1996", "");
    EXPECT_EQ(Run.Check("old.scd", "1996").FileProblem,
              runmsg::FolderNotUsable((Dir / "1996").string(), ENOTDIR));
    CheckReport missing = Run.Check("missing.scd", "1996");
    EXPECT_EQ(missing.FileProblem, runmsg::FileNotOpened("missing.scd", ENOENT));
    EXPECT_FALSE(missing.Searched);
}

TEST(RunMessagesTest, QuotedLinesAreShortAndVisible) {
    std::string kanji70;
    for (int i = 0; i < 70; ++i) kanji70 += Sj("会");
    struct Case {
        std::string line;
        std::string shown;
    } cases[] = {
        {"3/15\tx", "3/15<TAB>x"},
        {"a\x01"
         "b\x1B\x7F",
         "a^Ab^[^?"},
        {std::string(60, 'x'), std::string(60, 'x')},
        {std::string(61, 'x'), std::string(60, 'x') + Sj("…")},
        {kanji70, kanji70.substr(0, 120) + Sj("…")},  // characters, not bytes
    };
    for (const Case& c : cases) EXPECT_EQ(runmsg::QuoteLine(c.line), c.shown) << c.line;

    std::string binary;
    for (int i = 0; i < 4000; ++i) binary += static_cast<char>(i % 251 + 1);
    std::string shown = runmsg::QuoteLine(binary);
    EXPECT_LE(shown.size(), 60u * 5 + 2);
    for (char c : shown) EXPECT_FALSE(c > 0 && c < 0x20);
}

TEST_F(ConversionRunTest, ScdconvConvertsFromTheTerminal) {
    WriteBytes("old.scd", Sj("3/15/1996\t会議\r\n1/1/1997\t元旦\r\n"));
    CliResult r =
        RunTool("cli/scdconv", {"-C", "new/out", "old.scd"});  // FILE relative to the start
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(r.Out, "The conversion has finished\n");
    EXPECT_EQ(ReadBytes("new/out/1996/SCD19960315.dat"), Sj("会議\r\n"));

    CliResult y = RunTool("cli/scdconv", {"--year", "1997", "old.scd"});
    EXPECT_EQ(y.Exit, 0);
    EXPECT_EQ(ReadBytes("1997/SCD19970101.dat"), Sj("元旦\r\n"));

    CliResult none = RunTool("cli/scdconv", {"--year", "2001", "old.scd"});
    EXPECT_EQ(none.Exit, 1);
    EXPECT_EQ(none.Out, "There is no data of the year 2001!\n");

    CliResult missing = RunTool("cli/scdconv", {"missing.scd"}, true);
    EXPECT_EQ(missing.Exit, 2);
    EXPECT_NE(missing.Out.find("missing.scd"), std::string::npos);
    EXPECT_NE(missing.Out.find("(the file or folder does not exist)"), std::string::npos);

    CliResult check = RunTool("cli/scdconv", {"--check", "-C", "elsewhere", "old.scd"});
    EXPECT_EQ(check.Exit, 0);
    EXPECT_EQ(check.Out, "1996: records to convert: 1, day files: 1, lines of other years: 0\n");
    EXPECT_FALSE(fs::exists("elsewhere"));

    WriteBytes("bad.scd", "1/1/1996\ta\n2/30/1996\tb\nx 1996\n");
    CliResult bad = RunTool("cli/scdconv", {"--check", "bad.scd"});
    EXPECT_EQ(bad.Exit, 2);
    EXPECT_EQ(bad.Out,
              "line 2: there is no day 2/30/1996: \"2/30/1996<TAB>b\"\n"
              "line 3: the date is not \"month/day\" in numbers: \"x 1996\"\n"
              "1996: records to convert: 1, day files: 1, lines of other years: 0\n");
    EXPECT_EQ(RunTool("cli/scdconv", {"--check", "--year", "2001", "old.scd"}).Exit, 1);
    WriteBytes("utf8.scd", "3/15/1996\t\xE4\xBC\x9A\n");
    CliResult utf8 = RunTool("cli/scdconv", {"--check", "utf8.scd"});
    EXPECT_EQ(utf8.Exit, 2);
    EXPECT_EQ(utf8.Out, "");  // the refusal goes to stderr, with no figures
    EXPECT_FALSE(fs::exists("2001"));

    CliResult help = RunTool("cli/scdconv", {"--help"});
    EXPECT_EQ(help.Exit, 0);
    EXPECT_EQ(help.Out.rfind("usage: scdconv", 0), 0u);
    CliResult version = RunTool("cli/scdconv", {"--version"});
    EXPECT_EQ(version.Exit, 0);
    EXPECT_EQ(version.Out.rfind("scdconv ", 0), 0u);
}

TEST_F(ConversionRunTest, ScdconvUsageErrors) {
    WriteBytes("old.scd", "3/15/1996\tx\n");
    std::vector<std::vector<std::string>> rows = {
        {"--year", "1899", "old.scd"},
        {"--year", "2101", "old.scd"},
        {"--year", "abc", "old.scd"},
        {"--year", "", "old.scd"},
        {"--year", " 1996", "old.scd"},
        {"--year", "+1996", "old.scd"},
        {"--year", "$7CC", "old.scd"},
        {"--year", "１９９６", "old.scd"},
        {"--year", std::string(100000, ' ') + "1996", "old.scd"},
        {"-C", "", "old.scd"},
        {"--bogus", "old.scd"},
        {"--year"},
        {"old.scd", "other.scd"},
        {},
    };
    for (const auto& args : rows) {
        CliResult r = RunTool("cli/scdconv", args, true);
        std::string shown = args.empty() ? "" : args[0] + " " + args.back().substr(0, 20);
        EXPECT_EQ(r.Exit, 2) << shown;
        EXPECT_NE(r.Out.find("usage: scdconv"), std::string::npos) << shown;
    }
    EXPECT_FALSE(fs::exists("1996"));
}

TEST_F(ConversionRunTest, ScdconvFailedOutputIsAnError) {
    WriteBytes("old.scd", "3/15/1996\tx\n");
    std::string scdconv = ShellQuote(std::string(SJ_BINARY_DIR) + "/cli/scdconv");
    for (const char* args : {" old.scd", " --check old.scd", " --help", " --version"}) {
        int status = std::system((scdconv + args + " >/dev/full 2>/dev/null").c_str());
        EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    }
    int status = std::system((scdconv + " missing.scd 2>/dev/full").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// scdconv stopped by a signal in the middle of a long search: the exit status says which, the
// message says how many records were kept, and every day file it wrote is whole.
TEST_F(ConversionRunTest, ScdconvStopsAtASignal) {
    std::string bytes;
    std::map<int, std::string> days;
    for (int i = 0; bytes.size() < 30'000'000; ++i) {
        int day = i % 28 + 1;
        std::string text = Sj("予定") + std::to_string(i);
        bytes += "2/" + std::to_string(day) + "/1996\t" + text + "\r\n";
        days[day] += text + "\r\n";
    }
    WriteBytes("long.scd", bytes);
    std::string scdconv = std::string(SJ_BINARY_DIR) + "/cli/scdconv";
    for (int signal : {SIGINT, SIGTERM}) {
        fs::remove_all("1996");
        pid_t child = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC,
                                         0666);
        char* argv[] = {scdconv.data(), const_cast<char*>("long.scd"), nullptr};
        ASSERT_EQ(posix_spawn(&child, scdconv.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Wait until it has read a few megabytes of the file, then stop it.
        std::string io = "/proc/" + std::to_string(child) + "/io";
        for (int polls = 0; polls < 1'000'000; ++polls) {
            std::string text = ReadBytes(io);
            size_t at = text.find("rchar: ");
            if (at != std::string::npos && std::stoull(text.substr(at + 7)) > 3'000'000) break;
        }
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        std::string err = ReadBytes("err.txt");
        EXPECT_NE(
            err.find("The conversion was stopped.\nConverted and saved until then: records: "),
            std::string::npos)
            << err;
        // Each day file holds the first records of its day, whole lines only.
        for (const auto& entry : fs::directory_iterator("1996")) {
            int day = std::stoi(entry.path().filename().string().substr(9, 2));
            std::string content = ReadBytes(entry.path());
            EXPECT_EQ(days[day].compare(0, content.size(), content), 0) << entry.path();
            EXPECT_TRUE(content.empty() || content.back() == '\n') << entry.path();
        }
    }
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
    EXPECT_EQ(bad.Out,
              "sjgrep: pattern error: A right (closing) parenthesis is needed (character 5 of the "
              "pattern)\n"
              "  19(6\n      ^\n");
    EXPECT_EQ(RunTool("cli/sjgrep", {}).Exit, 2);  // no PATTERN (no FILE reads standard input)
}

// The window runs under the user's locale. Under a Japanese UTF-8 one the common reasons are
// ours, any other is the system's Japanese text converted to CP932 - never UTF-8 bytes pasted
// into a CP932 message.
TEST_F(ConversionRunTest, ReasonsInAJapaneseLocale) {
    std::string locales = (Dir / "locales").string();
    fs::create_directory(locales);
    std::string make = "localedef -i ja_JP -f UTF-8 " + locales + "/ja_JP.UTF-8 >/dev/null 2>&1";
    setenv("LOCPATH", locales.c_str(), 1);
    if (std::system(make.c_str()) != 0 || setlocale(LC_ALL, "ja_JP.UTF-8") == nullptr) {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "no Japanese locale can be made here: the locale test is skipped";
    }
    std::string systemText = std::strerror(EXDEV);
    std::string enoent = runmsg::Reason(ENOENT);
    std::string exdev = runmsg::Reason(EXDEV);
    RunOutcome missing = Convert("missing.scd");
    setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");

    EXPECT_EQ(enoent, Sj("ファイルまたはフォルダーがありません"));
    EXPECT_NE(systemText, std::strerror(EXDEV)) << "the locale gave no Japanese text";
    EXPECT_EQ(Cp932ToUtf8(exdev), systemText);
    EXPECT_EQ(Cp932ToUtf8(missing.Message).find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_EQ(runmsg::Reason(EXDEV), "Invalid cross-device link");  // the C locale's text
}
