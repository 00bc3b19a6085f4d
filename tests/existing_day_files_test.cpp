// A conversion never takes away what the user already has: a run that stops leaves every
// existing day file as it was, a run that finishes replaces, and leftovers of killed runs go.
// Runs on every system; scdconv stopped by signals or a memory cap, replacing through the tool,
// two runs into one folder, blocked reads and refused files are in
// existing_day_files_posix_test.cpp, part of the same test program on Linux (the Windows tools
// meet the same cases in tests/windows_tools_test.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <new>

#include "conversion/ConversionRun.h"
#include "conversion/RunMessages.h"
#include "platform/Application.h"
#include "presenter/BoxMessage.h"
#include "tests/ExistingDayFilesTestSupport.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

// Stop points inside the library (the reader lets messages through before every line, which is
// where a cancel, a read error or running out of memory strike) and a bad date, each against
// every folder state.
TEST_F(ExistingDayFilesTest, AStoppedRunTakesNothingAwayAFinishedOneReplaces) {
    const Schedule file = MakeSchedule("new", 20, 30);
    const Schedule other = MakeSchedule("old", 21, 10);
    const size_t half = file.Records / 2;
    std::string badDate = file.Bytes;
    badDate.insert(badDate.find("\r\n", badDate.size() / 2) + 2, "2/30/1996\tx\r\n");
    WriteBytes("new.scd", file.Bytes);
    WriteBytes("bad.scd", badDate);

    enum class Stop { None, BadDate, Cancel, ReadError, OutOfMemory };
    struct Row {
        const char* name;
        Stop stop;
        RunResult result;
    } rows[] = {
        {"finished", Stop::None, RunResult::Converted},
        {"bad date", Stop::BadDate, RunResult::Failed},
        {"cancel", Stop::Cancel, RunResult::Cancelled},
        {"read error", Stop::ReadError, RunResult::Failed},
        {"out of memory", Stop::OutOfMemory, RunResult::Failed},
    };
    for (const Row& row : rows) {
        for (FolderState state :
             {FolderState::Empty, FolderState::SameFileBefore, FolderState::OtherFileBefore}) {
            std::string shown = std::string(row.name) + ", " + Name(state);
            Prepare(state, file, other);
            Files before = Snapshot("1996");
            auto previous = SetProcessMessagesHook([&] {
                if (Converted.size() < half) return;
                if (row.stop == Stop::Cancel) Grep.Cancel = true;
                if (row.stop == Stop::ReadError) throw EInOutError("read", EIO);
                if (row.stop == Stop::OutOfMemory) throw std::bad_alloc();
            });
            RunOutcome outcome = Convert(row.stop == Stop::BadDate ? "bad.scd" : "new.scd");
            SetProcessMessagesHook(previous);
            Files after = Snapshot("1996");

            EXPECT_EQ(outcome.Result, row.result) << shown;
            if (row.stop == Stop::None) {
                Files expected = state == FolderState::OtherFileBefore ? other.Complete : Files();
                for (const auto& [name, content] : file.Complete) expected[name] = content;
                EXPECT_EQ(after, expected) << shown;
                EXPECT_EQ(outcome.Replaced, state == FolderState::OtherFileBefore ? 20 : 0)
                    << shown;
                continue;
            }
            ExpectNothingTakenAway(before, after, file.Complete, shown);
            EXPECT_EQ(outcome.KeptOld, state == FolderState::Empty ? 0 : 20) << shown;
            if (state != FolderState::Empty) {
                EXPECT_NE(outcome.Message.find(Sj("変換前のまま")), std::string::npos) << shown;
            } else {
                EXPECT_EQ(after.size(), 20u) << shown;  // the records so far keep their files
            }
        }
    }
}

TEST_F(ExistingDayFilesTest, LeftoverTemporaryFilesAreRemovedByTheNextRun) {
    fs::create_directory("1996");
    for (const char* name : {".SCD19960101.dat.k3x9q2ab", ".SCD19961231.dat.abcdefgh", "notes.txt",
                             ".SCD19960101.dat"})
        WriteBytes(fs::path("1996") / name, "x");
    WriteBytes("a.scd", "1/1/1996\ta\r\n");
    EXPECT_EQ(Convert("a.scd").Result, RunResult::Converted);
    Files after = Snapshot("1996");
    EXPECT_EQ(after,
              (Files{{".SCD19960101.dat", "x"}, {"SCD19960101.dat", "a\r\n"}, {"notes.txt", "x"}}));
}

// Counts past 2^31 in every figure, with thousands separators.
TEST(RunCountsTest, LargeCountsAreWholeAndGrouped) {
    struct Case {
        int64_t value;
        const char* grouped;
    } cases[] = {{0, "0"},
                 {999, "999"},
                 {1000, "1,000"},
                 {3421672, "3,421,672"},
                 {2147483748LL, "2,147,483,748"}};
    for (const Case& c : cases) EXPECT_EQ(runmsg::Grouped(c.value), c.grouped);

    RunOutcome outcome;
    outcome.Result = RunResult::Converted;
    outcome.Count = 2147483748LL;
    outcome.DayFiles = 366;
    outcome.OtherYearLines = 4294967296LL;
    std::string figures = Cp932ToUtf8(RunFigures(outcome));
    EXPECT_NE(figures.find("2,147,483,748件"), std::string::npos) << figures;
    EXPECT_NE(figures.find("4,294,967,296行"), std::string::npos) << figures;
    EXPECT_NE(Cp932ToUtf8(runmsg::Cancelled(2147483748LL, 366)).find("2,147,483,748件"),
              std::string::npos);
}
