// A run is all or nothing: a run that stops or fails at any point leaves every day file as it
// was, a run that finishes replaces or merges, the answer to the question decides, the last runs
// can be undone, and leftovers of killed runs go.
// Runs on every system; scdconv stopped by signals or a memory cap, replacing through the tool,
// two runs into one folder, blocked reads and refused files are in
// existing_day_files_posix_test.cpp, part of the same test program on Linux (the Windows tools
// meet the same cases in tests/windows_tools_test.sh).
#include <gtest/gtest.h>

#include <filesystem>
#include <new>

#include "conversion/ConversionRun.h"
#include "conversion/FolderTransaction.h"
#include "conversion/RunMessages.h"
#include "conversion/WritePolicy.h"
#include "platform/Application.h"
#include "platform/FolderLock.h"
#include "presenter/BoxMessage.h"
#include "tests/ExistingDayFilesTestSupport.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

// Stop points of every phase - reading (where a cancel, a read error or running out of memory
// strike, and a bad date), the temporary files (a stop between two of them, a full disk), the
// commit (a move that fails half-way) and the flushes before and after it - against every state of
// the folder: whatever stops a run, every day file is as it was before it; a finished run replaces
// or merges.
TEST_F(ExistingDayFilesTest, ARunIsAllOrNothing) {
    const Schedule file = MakeSchedule("new", 20, 30);
    const Schedule other = MakeSchedule("old", 21, 10);
    const size_t half = file.Records / 2;
    std::string badDate = file.Bytes;
    badDate.insert(badDate.find("\r\n", badDate.size() / 2) + 2, "2/30/1996\tx\r\n");
    WriteBytes("new.scd", file.Bytes);
    WriteBytes("bad.scd", badDate);

    enum class Stop {
        None,
        BadDate,
        Cancel,
        ReadError,
        OutOfMemory,
        CancelBetweenFiles,
        DiskFull,
        MoveFails,
        FlushBeforeMoves,
        FlushAfterMoves
    };
    struct Row {
        const char* name;
        Stop stop;
        RunResult result;
        bool writes;  // the stop strikes only while day files are written
    } rows[] = {
        {"finished", Stop::None, RunResult::Converted, false},
        {"bad date", Stop::BadDate, RunResult::Failed, false},
        {"cancel while reading", Stop::Cancel, RunResult::Cancelled, false},
        {"read error", Stop::ReadError, RunResult::Failed, false},
        {"out of memory", Stop::OutOfMemory, RunResult::Failed, false},
        {"cancel between temporary files", Stop::CancelBetweenFiles, RunResult::Cancelled, true},
        {"disk full on a temporary file", Stop::DiskFull, RunResult::Failed, true},
        {"a move fails during the commit", Stop::MoveFails, RunResult::Failed, true},
        {"flush fails before the moves", Stop::FlushBeforeMoves, RunResult::Failed, true},
        {"flush fails after the moves", Stop::FlushAfterMoves, RunResult::Failed, true},
    };
    for (const Row& row : rows) {
        for (FolderState state : {FolderState::Empty, FolderState::SameFileBefore,
                                  FolderState::OtherFileBefore, FolderState::MergeIntoOther}) {
            std::string shown = std::string(row.name) + ", " + Name(state);
            Prepare(state, file, other);
            Run.Policy =
                state == FolderState::MergeIntoOther ? WritePolicy::Merge : WritePolicy::Replace;
            Files before = Snapshot("1996");
            auto previous = SetProcessMessagesHook([&] {
                if (Converted.size() < half || !Run.Running()) return;
                if (row.stop == Stop::Cancel) Grep.Cancel = true;
                if (row.stop == Stop::ReadError) throw EInOutError("read", EIO);
                if (row.stop == Stop::OutOfMemory) throw std::bad_alloc();
            });
            TFolderTransaction::FaultForTesting = [&](std::string_view step, size_t index) {
                if (step == "prepare" && index == 7) {
                    if (row.stop == Stop::CancelBetweenFiles) Grep.Cancel = true;
                    if (row.stop == Stop::DiskFull)
                        throw EDayFileError("1996/SCD19960108.dat", ENOSPC);
                }
                if (step == "commit" && index == 11 && row.stop == Stop::MoveFails)
                    throw EDayFileError("1996/SCD19960112.dat", EIO);
                if (step == "flush" && ((index == 0 && row.stop == Stop::FlushBeforeMoves) ||
                                        (index == 1 && row.stop == Stop::FlushAfterMoves)))
                    throw EFlushError("1996", EIO);
            };
            RunOutcome outcome = Convert(row.stop == Stop::BadDate ? "bad.scd" : "new.scd");
            TFolderTransaction::FaultForTesting = nullptr;
            SetProcessMessagesHook(previous);
            Files after = Snapshot("1996");
            // Nothing is left behind in the folder: no temporary file, no unfinished journal.
            for (const auto& [name, content] : after)
                EXPECT_FALSE(TDayFolder::IsTemporaryName(name)) << shown << ": " << name;

            bool nothingToWrite = state == FolderState::SameFileBefore;
            if (row.stop == Stop::None || (row.writes && nothingToWrite)) {
                EXPECT_EQ(outcome.Result, RunResult::Converted) << shown;
                Files expected = before;
                for (const auto& [name, content] : file.Complete) {
                    if (state == FolderState::MergeIntoOther) {
                        expected[name] += content;  // no line of the run is in the old files
                    } else {
                        expected[name] = content;
                    }
                }
                EXPECT_EQ(after, expected) << shown;
                EXPECT_EQ(outcome.Replaced, state == FolderState::OtherFileBefore ? 20 : 0)
                    << shown;
                EXPECT_EQ(outcome.Merged, state == FolderState::MergeIntoOther ? 20 : 0) << shown;
                EXPECT_EQ(outcome.Created, state == FolderState::Empty ? 20 : 0) << shown;
                continue;
            }
            EXPECT_EQ(outcome.Result, row.result) << shown;
            ExpectNothingChanged(before, after, shown);
            EXPECT_EQ(outcome.DayFiles, 0) << shown;
            if (state == FolderState::Empty) {
                EXPECT_FALSE(fs::exists("1996")) << shown;
            }
            std::string told =
                row.result == RunResult::Cancelled ? runmsg::Cancelled() : runmsg::NotFinished();
            EXPECT_NE(outcome.Message.find(told), std::string::npos) << shown;
            if (row.stop == Stop::FlushBeforeMoves || row.stop == Stop::FlushAfterMoves) {
                // Said as a failed flush, not as a folder that cannot be made or used.
                EXPECT_EQ(outcome.Message.rfind(runmsg::NotFlushed("1996", EIO), 0), 0u) << shown;
            }
        }
    }
}

// The question is asked holding the folder's lock, about what the folder holds then; its answer
// decides: replace, merge, or nothing.
TEST_F(ExistingDayFilesTest, TheAnswerDecidesAndTheCountAskedIsTheCountChanged) {
    const Schedule file = MakeSchedule("new", 5, 2);
    const Schedule other = MakeSchedule("old", 3, 1);
    WriteBytes("new.scd", file.Bytes);
    for (ReplaceAnswer answer :
         {ReplaceAnswer::Cancel, ReplaceAnswer::Replace, ReplaceAnswer::Merge}) {
        Prepare(FolderState::OtherFileBefore, file, other);
        Files before = Snapshot("1996");
        ReplaceSurvey asked;
        Run.ConfirmReplace = [&](const ReplaceSurvey& survey) {
            asked = survey;
            // Another run cannot get into the folder while the user is asked.
            TDayFolder folder("1996");
            TFolderLock second(folder, TFolderLock::WaitHooks{});
            EXPECT_FALSE(second.Holds());
            return answer;
        };
        RunOutcome outcome = Convert("new.scd");
        Run.ConfirmReplace = nullptr;
        EXPECT_EQ(asked.Changed, 3);
        ASSERT_EQ(asked.Changes.size(), 3u);
        EXPECT_EQ(asked.Changes[0].LinesBefore, 1);
        EXPECT_EQ(asked.Changes[0].LinesReplaced, 2);
        EXPECT_EQ(asked.Changes[0].LinesMerged, 3);
        Files after = Snapshot("1996");
        if (answer == ReplaceAnswer::Cancel) {
            EXPECT_EQ(outcome.Result, RunResult::Cancelled);
            EXPECT_EQ(after, before);
            continue;
        }
        EXPECT_EQ(outcome.Result, RunResult::Converted);
        EXPECT_EQ(answer == ReplaceAnswer::Replace ? outcome.Replaced : outcome.Merged, 3);
        EXPECT_EQ(outcome.Created, 2);
        for (const auto& [name, content] : file.Complete) {
            std::string expected = content;
            if (answer == ReplaceAnswer::Merge && other.Complete.count(name))
                expected = other.Complete.at(name) + content;
            EXPECT_EQ(after.at(name), expected) << name;
        }
    }
}

// A merge adds only the lines a day file lacks, in the run's order, after the file's own; a
// second merge of the same file adds nothing and writes nothing.
TEST(MergeTest, OnlyTheMissingLinesAreAddedInFileOrder) {
    struct Case {
        const char* name;
        std::string old;
        std::string run;
        std::string merged;
    } cases[] = {
        {"empty old file", "", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"all held", "b\r\na\r\n", "a\r\nb\r\n", "b\r\na\r\n"},
        {"some held", "a\r\nc\r\n", "a\r\nb\r\nc\r\nd\r\n", "a\r\nc\r\nb\r\nd\r\n"},
        {"old without a last line end", "a", "b\r\n", "a\r\nb\r\n"},
        {"old with LF lines", "a\nb\n", "b\r\nc\r\n", "a\nb\nc\r\n"},
        {"a run line twice", "x\r\n", "a\r\na\r\n", "x\r\na\r\na\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MergedContent(c.old, {c.run}), c.merged) << c.name;
        EXPECT_EQ(MergedContent(c.merged, {c.run}), c.merged) << c.name << ", merged again";
    }
}

// Undo after a run that created, one that replaced and one that merged puts the folder back as it
// was before each, one after another; a day file changed since is kept and named.
TEST_F(ExistingDayFilesTest, UndoTakesRunsBackOneAfterAnother) {
    const Schedule a = MakeSchedule("a", 4, 2);
    const Schedule b = MakeSchedule("b", 5, 1);
    const Schedule c = MakeSchedule("c", 3, 1);
    WriteBytes("a.scd", a.Bytes);
    WriteBytes("b.scd", b.Bytes);
    WriteBytes("c.scd", c.Bytes);
    std::vector<Files> states{Snapshot("1996")};
    ASSERT_EQ(Convert("a.scd").Created, 4);  // creates
    states.push_back(Snapshot("1996"));
    ASSERT_EQ(Convert("b.scd").Replaced, 4);  // replaces four, creates one
    states.push_back(Snapshot("1996"));
    Run.Policy = WritePolicy::Merge;
    ASSERT_EQ(Convert("c.scd").Merged, 3);  // merges
    states.push_back(Snapshot("1996"));
    EXPECT_EQ(Convert("c.scd").Merged, 0);  // the same merge again changes nothing: no run kept
    EXPECT_TRUE(Run.CanUndo("1996"));

    for (size_t back = states.size() - 1; back > 0; --back) {
        UndoOutcome undo = Run.Undo("1996");
        EXPECT_TRUE(undo.Done) << back;
        EXPECT_TRUE(undo.Report.Refused.empty()) << back;
        EXPECT_EQ(Snapshot("1996"), states[back - 1]) << "after taking back run " << back;
    }
    EXPECT_FALSE(Run.Undo("1996").Done);
    EXPECT_FALSE(Run.CanUndo("1996"));

    // A day changed since the run (edited in the schedule program) is kept and named.
    Run.Policy = WritePolicy::Replace;
    ASSERT_EQ(Convert("a.scd").Created, 4);
    ASSERT_EQ(Convert("b.scd").Replaced, 4);
    WriteBytes("1996/SCD19960102.dat", "edited\r\n");
    UndoOutcome undo = Run.Undo("1996");
    EXPECT_TRUE(undo.Done);
    EXPECT_EQ(undo.Report.Refused, std::vector<std::string>{"SCD19960102.dat"});
    EXPECT_NE(undo.Message.find("SCD19960102.dat"), std::string::npos);
    Files expected = a.Complete;
    expected["SCD19960102.dat"] = "edited\r\n";
    EXPECT_EQ(Snapshot("1996"), expected);
}

// A day file that undo keeps because it changed since the run does not lose what the run had
// replaced: its content from before the run stays in a folder of its own, which the message
// names and which no later run, undo or clean-up takes away; the runs before it can still be
// taken back.
TEST_F(ExistingDayFilesTest, AnUndoThatKeepsAChangedDayKeepsItsContentFromBeforeTheRun) {
    const Schedule a = MakeSchedule("a", 4, 2);
    const Schedule b = MakeSchedule("b", 5, 1);
    WriteBytes("a.scd", a.Bytes);
    WriteBytes("b.scd", b.Bytes);
    ASSERT_EQ(Convert("a.scd").Created, 4);
    ASSERT_EQ(Convert("b.scd").Replaced, 4);             // and creates day 5
    WriteBytes("1996/SCD19960102.dat", "edited 2\r\n");  // replaced by the run
    WriteBytes("1996/SCD19960105.dat", "edited 5\r\n");  // made by the run: nothing before it

    UndoOutcome undo = Run.Undo("1996");
    ASSERT_TRUE(undo.Done);
    EXPECT_EQ(undo.Report.Refused,
              (std::vector<std::string>{"SCD19960102.dat", "SCD19960105.dat"}));
    ASSERT_FALSE(undo.Report.KeptIn.empty());
    const fs::path kept = fs::path("1996") / undo.Report.KeptIn;
    EXPECT_EQ(Snapshot(kept), (Files{{"SCD19960102.dat", a.Complete.at("SCD19960102.dat")}}));
    EXPECT_NE(undo.Message.find(fs::absolute(kept).filename().string()), std::string::npos)
        << undo.Message;
    Files expected = a.Complete;
    expected["SCD19960102.dat"] = "edited 2\r\n";
    expected["SCD19960105.dat"] = "edited 5\r\n";
    EXPECT_EQ(Snapshot("1996"), expected);

    // Runs come and go; the kept copy stays, and the run before is the next one taken back.
    ASSERT_EQ(Convert("b.scd").Replaced, 5);
    ASSERT_TRUE(Run.Undo("1996").Report.Refused.empty());
    EXPECT_EQ(Snapshot("1996"), expected);
    UndoOutcome first = Run.Undo("1996");  // run a: the edited day 2 is kept, the rest removed
    EXPECT_EQ(first.Report.Refused, std::vector<std::string>{"SCD19960102.dat"});
    EXPECT_TRUE(first.Report.KeptIn.empty());  // run a had replaced nothing
    EXPECT_EQ(Snapshot("1996"),
              (Files{{"SCD19960102.dat", "edited 2\r\n"}, {"SCD19960105.dat", "edited 5\r\n"}}));
    EXPECT_FALSE(Run.CanUndo("1996"));
    EXPECT_EQ(Snapshot(kept).size(), 1u);
}

// Only the last runs are kept for undo.
TEST_F(ExistingDayFilesTest, TheLastTenRunsAreKept) {
    for (int i = 0; i < 12; ++i) {
        WriteBytes("x.scd", "1/1/1996\trun" + std::to_string(i) + "\r\n");
        ASSERT_EQ(Convert("x.scd").Result, RunResult::Converted);
    }
    int undone = 0;
    while (Run.Undo("1996").Done) ++undone;
    EXPECT_EQ(undone, 10);
    EXPECT_EQ(ReadBytes("1996/SCD19960101.dat"), "run1\r\n");
}

// A folder at a day file's name: the check says so and fails, the run fails before it changes
// anything.
TEST_F(ExistingDayFilesTest, AFolderAtADayFilesNameIsForeseen) {
    const Schedule file = MakeSchedule("new", 5, 1);
    const Schedule other = MakeSchedule("old", 5, 1);
    WriteBytes("new.scd", file.Bytes);
    Prepare(FolderState::OtherFileBefore, file, other);
    fs::remove("1996/SCD19960104.dat");
    fs::create_directory("1996/SCD19960104.dat");
    Files before = Snapshot("1996");
    CheckReport report = Run.Check("new.scd", "1996");
    EXPECT_EQ(report.Replace.Blocked, "SCD19960104.dat");
    EXPECT_NE(report.FileProblem.find("SCD19960104.dat"), std::string::npos) << report.FileProblem;
    RunOutcome outcome = Convert("new.scd");
    EXPECT_EQ(outcome.Result, RunResult::Failed);
    EXPECT_NE(outcome.Message.find("SCD19960104.dat"), std::string::npos) << outcome.Message;
    EXPECT_EQ(Snapshot("1996"), before);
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
}
