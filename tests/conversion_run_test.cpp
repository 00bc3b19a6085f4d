// End to end: schedule files through the conversion run. Runs on every system; the tools sjgrep
// and scdconv run through the shell, a stream on standard input and the system's Japanese texts
// are in conversion_run_posix_test.cpp, part of the same test program on Linux.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include "conversion/ConversionRun.h"
#include "conversion/ErrorReasons.h"
#include "conversion/PacedView.h"
#include "conversion/RunMessages.h"
#include "grep/TxtFile.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "regex/RegExpError.h"
#include "tests/ConversionRunTestSupport.h"
#include "tests/FakeView.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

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
                                         runmsg::Cancelled(),
                                         runmsg::UnexpectedError("x"),
                                         runmsg::OutOfMemory(),
                                         runmsg::OutOfMemory(4096, "1996", 12),
                                         runmsg::NotFinished(),
                                         runmsg::Recovered(3),
                                         runmsg::Undone(2, 1),
                                         runmsg::UndoRefused("1996", "SCD19960101.dat"),
                                         runmsg::NothingToUndo("1996"),
                                         runmsg::NothingToRecover("1996")};
    // EDQUOT, which only POSIX has, in conversion_run_posix_test.cpp.
    for (int error : {ENOENT, EACCES, EPERM, EISDIR, ENOTDIR, EEXIST, ENOSPC, EROFS, ENAMETOOLONG,
                      EMFILE, ENFILE, EIO, EXDEV}) {
        for (const std::string& message : ErrorMessages(error)) messages.push_back(message);
    }
    for (const std::string& message : messages) ExpectJapaneseLines(message);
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
        if (!entry.is_regular_file()) continue;  // the runs kept for undo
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
    EXPECT_EQ(outcome.Count, 0);
    EXPECT_EQ(outcome.DayFiles, 0);
    EXPECT_EQ(outcome.Message,
              runmsg::BadRecordDate(3, "memo 1996 without a date") + "\n" + runmsg::NotFinished());
    EXPECT_NE(outcome.Message.find(Sj("3行目")), std::string::npos);
    EXPECT_FALSE(fs::exists("1996"));  // a run that stops writes nothing at all

    WriteBytes("first.scd", "\t1996 no date\n");
    RunOutcome first = Convert("first.scd");
    EXPECT_EQ(first.Result, RunResult::Failed);  // never the no-data message
    EXPECT_EQ(first.Count, 0);

    WriteBytes("nosuch.scd", "1/1/1996\tgood\n2/30/1996\tnever\n");
    RunOutcome nosuch = Convert("nosuch.scd");
    EXPECT_EQ(nosuch.Message, runmsg::NoSuchDate(2, "2/30/1996\tnever", 2, 30, "1996") + "\n" +
                                  runmsg::NotFinished());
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
    EXPECT_EQ(outcome.Count, 0);
    EXPECT_EQ(outcome.Message,
              runmsg::DayFileNotWritten((Dir / "1996" / "SCD19960102.dat").string(), EISDIR) +
                  "\n" + runmsg::NotFinished());
    EXPECT_FALSE(fs::exists("1996/SCD19960101.dat"));  // all or nothing
    EXPECT_EQ(FileCount("1996"), 1u);                  // no temporary file left
}

TEST_F(ConversionRunTest, TheYearFolderOrNothing) {
    WriteBytes("1996", "a file named like the folder");
    WriteBytes("old.scd", "1/1/1996\ta\n");
    RunOutcome outcome = Convert("old.scd");
    EXPECT_EQ(outcome.Result, RunResult::Failed);
    EXPECT_EQ(outcome.Message, runmsg::FolderNotUsable((Dir / "1996").string(), ENOTDIR) + "\n" +
                                   runmsg::NotFinished());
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
    EXPECT_EQ(outcome.Count, 0);
    EXPECT_EQ(outcome.Message, runmsg::Cancelled());
    EXPECT_FALSE(fs::exists("1996"));  // a stopped run writes nothing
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

// One read decides everything: the UTF-8 decision takes the bytes the search reads, and a run
// that stops at a record line reads on as a check, so that its end names every such line.
TEST_F(ConversionRunTest, TheInputIsReadOnce) {
    struct Case {
        const char* name;
        std::string bytes;
        RunResult result;
    } cases[] = {
        {"converted", Sj("3/15/1996\t会議\r\n1/1/1997\t元旦\r\n"), RunResult::Converted},
        {"UTF-8 on a line without the year", "3/15/1996\tx\r\nmemo \xE4\xBC\x9A\r\n",
         RunResult::Failed},
        {"no data", Sj("1/1/1997\t元旦\r\n"), RunResult::NoData},
        {"stopped by a record line", "2/30/1996\ta\r\n1/1/1996\tb\r\nx/1/1996\tc\r\n",
         RunResult::Failed},
    };
    for (const Case& c : cases) {
        fs::remove_all("1996");
        WriteBytes("in.scd", c.bytes);
        const uint64_t before = BytesReadFromFiles();
        RunOutcome outcome = Convert("in.scd");
        EXPECT_EQ(BytesReadFromFiles() - before, c.bytes.size()) << c.name;
        EXPECT_EQ(outcome.Result, c.result) << c.name;
    }
    // What stopped the run, and every other line that would: as a check lists them.
    ASSERT_EQ(Convert("in.scd").StoppingLines.size(), 2u);
    const RunOutcome stopped = Convert("in.scd");
    const CheckReport check = Run.Check("in.scd", "1996");
    ASSERT_EQ(check.Problems.size(), stopped.StoppingLines.size());
    for (size_t i = 0; i < check.Problems.size(); ++i) {
        EXPECT_EQ(stopped.StoppingLines[i].LineNo, check.Problems[i].LineNo);
        EXPECT_EQ(stopped.StoppingLines[i].Reason, check.Problems[i].Reason);
    }
    EXPECT_EQ(stopped.Message,
              runmsg::NoSuchDate(1, "2/30/1996\ta", 2, 30, "1996") + "\n" + runmsg::NotFinished());
}

// A UTF-8 file with a few bytes that are not UTF-8 is still refused, naming the first such line
// (a stream through standard input: conversion_run_posix_test.cpp).
TEST_F(ConversionRunTest, NearlyUtf8FilesAreRefusedNamingTheLine) {
    WriteBytes("in.scd", NearlyUtf8Schedule());
    RunOutcome outcome = Convert("in.scd");
    EXPECT_EQ(outcome.Result, RunResult::Failed);
    EXPECT_EQ(outcome.Message, runmsg::NearlyUtf8("in.scd", 7));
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

// A record of megabytes is shown cut to one line's worth, ending with "…", never mid-character.
TEST(PacedViewTest, AHugeRecordIsShownShortened) {
    for (size_t offset : {0u, 1u}) {
        std::string record = std::string(offset, 'x');
        while (record.size() < 50'000'000) record += Sj("会議");
        TPacedView view;
        view.SetStatusText(record);
        std::optional<std::string_view> shown = view.TakeStatus();
        ASSERT_TRUE(shown.has_value());
        ASSERT_LE(shown->size(), TPacedView::StatusBytes + 2);
        EXPECT_GE(shown->size(), TPacedView::StatusBytes);
        EXPECT_EQ(shown->substr(shown->size() - 2), Sj("…"));
        std::string_view body = shown->substr(0, shown->size() - 2);
        EXPECT_EQ(record.compare(0, body.size(), body), 0);
        EXPECT_NO_THROW(Cp932ToUtf8(std::string(*shown)));  // whole characters only
        view.SetStatusText("short");
        EXPECT_EQ(view.TakeStatus(), std::optional<std::string_view>("short"));
    }
}
