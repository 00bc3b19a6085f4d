// A run of every year at once (TConversionRun::RunAllYears, conversion/YearsConverter.h) against
// the runs of each year on their own: the same day files byte for byte, replacing and merging;
// all or nothing across the year folders (a stop after the first year is prepared, a failure
// while the second commits); the check's figures; the lines no year takes, counted once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "conversion/YearsConverter.h"
#include "tests/ConversionRunTestSupport.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// A schedule of several years with the lines that tell runs apart: records of two years' texts,
// a record of one year holding another's text, two-digit and full-width years, a date written year
// first, records without a TAB or with an empty text, a heading with no year.
std::string MultiYearSchedule() {
    std::string text = Sj("年間予定\r\n");
    for (const std::string year : {"1995", "1997"})  // the days PlaceExistingDayFiles fills
        text += Sj("1/1/" + year + "\t元旦\r\n3/15/" + year + "\t会議\r\n6/20/" + year +
                   "\t誕生日\r\n");
    uint32_t seed = 27;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const std::string texts[] = {Sj("会議"), Sj("歯医者"), Sj("誕生日"), ""};
    for (int i = 0; i < 600; ++i) {
        std::string date = std::to_string(next() % 12 + 1) + "/" + std::to_string(next() % 28 + 1);
        int year = 1994 + static_cast<int>(next() % 5);
        switch (next() % 8) {
            case 0:  // no year in the date: the year's text in the record takes it
                text += date + "\t" + std::to_string(year) + Sj("年の") + texts[next() % 4];
                break;
            case 1:  // the texts of two years in a line of one
                text += date + "/" + std::to_string(year) + "\t" + std::to_string(year + 1) +
                        Sj("年の準備");
                break;
            case 2:  // a two-digit year with the four-digit text elsewhere, or without
                text += date + "/" + std::to_string(year % 100) + "\t" +
                        (next() % 2 ? std::to_string(year) : std::string("x"));
                break;
            case 3:  // no TAB
                text += date + "/" + std::to_string(year) + Sj(" 会議");
                break;
            case 4:  // year first
                text += std::to_string(year) + "/" + date + "\tx";
                break;
            default:
                text += date + "/" + std::to_string(year) + "\t" + texts[next() % 4];
                break;
        }
        text += next() % 4 == 0 ? "\n" : "\r\n";
    }
    return text;
}

// Every day file below base, by its path relative to base, with its bytes (the runs' records
// left out).
std::map<std::string, std::string> DayFilesBelow(const fs::path& base) {
    std::map<std::string, std::string> files;
    if (!fs::exists(base)) return files;
    for (auto it = fs::recursive_directory_iterator(base); it != fs::recursive_directory_iterator();
         ++it) {
        if (it->path().filename() == RunRecordsFolder) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && it->path().filename().string().rfind("SCD", 0) == 0)
            files[fs::relative(it->path(), base).generic_string()] = ReadBytes(it->path());
    }
    return files;
}

// Some day files already there, in two of the years, before either kind of run.
void PlaceExistingDayFiles(const fs::path& base) {
    for (const std::string year : {"1995", "1997"}) {
        fs::create_directories(base / year);
        for (const std::string day : {"0101", "0315", "0620"})
            WriteBytes(base / year / ("SCD" + year + day + ".dat"), Sj("前からの予定\r\n"));
    }
}

class AllYearsTest : public ConversionRunTest {
  protected:
    void TearDown() override {
        TFolderTransaction::FaultForTesting = nullptr;
        ConversionRunTest::TearDown();
    }
};

}  // namespace

TEST_F(AllYearsTest, WritesWhatTheRunOfEachYearWrites) {
    WriteBytes("multi.scd", MultiYearSchedule());
    for (WritePolicy policy : {WritePolicy::Replace, WritePolicy::Merge}) {
        SCOPED_TRACE(policy == WritePolicy::Merge ? "merge" : "replace");
        const std::string all = policy == WritePolicy::Merge ? "all-merge" : "all";
        const std::string each = policy == WritePolicy::Merge ? "each-merge" : "each";
        PlaceExistingDayFiles(all);
        PlaceExistingDayFiles(each);
        Run.Policy = policy;

        int64_t records = 0;
        for (int year = 1900; year <= 2100; ++year) {
            Run.OutputBase = each;
            RunOutcome one = Convert("multi.scd", std::to_string(year));
            ASSERT_NE(one.Result, RunResult::Failed) << year << ": " << one.Message;
            records += one.Count;
        }
        ASSERT_GT(records, 0);

        Run.OutputBase = all;
        AllYearsOutcome outcome = Run.RunAllYears("multi.scd");
        ASSERT_EQ(outcome.Result, RunResult::Converted) << outcome.Message;
        EXPECT_EQ(outcome.Records(), records);
        EXPECT_EQ(DayFilesBelow(all), DayFilesBelow(each));
        EXPECT_FALSE(Run.Running());

        // Again: every day file already holds its content, so nothing changes.
        AllYearsOutcome again = Run.RunAllYears("multi.scd");
        ASSERT_EQ(again.Result, RunResult::Converted);
        for (const RunOutcome& year : again.Years) {
            EXPECT_EQ(year.Created + year.Replaced + year.Merged, 0) << year.Year;
        }
        EXPECT_EQ(DayFilesBelow(all), DayFilesBelow(each));
    }
}

TEST_F(AllYearsTest, TheCheckOfEveryYearIsEachYearsCheck) {
    WriteBytes("multi.scd", MultiYearSchedule() + "2/30/1997\tx\r\n");
    PlaceExistingDayFiles(".");
    AllYearsCheck all = Run.CheckAllYears("multi.scd");
    ASSERT_TRUE(all.Searched);
    ASSERT_FALSE(all.Years.empty());
    for (const CheckReport& year : all.Years) {
        SCOPED_TRACE(year.Year);
        Year = year.Year;  // the converter's year
        CheckReport one = Run.Check("multi.scd", year.Year);
        EXPECT_EQ(year.Records, one.Records);
        EXPECT_EQ(year.DayFiles, one.DayFiles);
        EXPECT_EQ(year.NoTabLines, one.NoTabLines);
        EXPECT_EQ(year.Problems.size(), one.Problems.size());
        EXPECT_EQ(year.Replace.Changed, one.Replace.Changed);
        EXPECT_EQ(year.Replace.MergeChanged, one.Replace.MergeChanged);
    }
    auto y1997 = std::find_if(all.Years.begin(), all.Years.end(),
                              [](const CheckReport& r) { return r.Year == "1997"; });
    ASSERT_NE(y1997, all.Years.end());
    ASSERT_EQ(y1997->Problems.size(), 1u);
    EXPECT_GT(y1997->Replace.Changed, 0);
}

// Whether a year is converted, and which lines no year takes: each reason once for the file.
TEST_F(AllYearsTest, TheLinesNoYearTakesAreCountedOnce) {
    struct Case {
        const char* Line;
        std::optional<UntakenReason> Reason;  // nothing: taken, or no record
    };
    const Case cases[] = {
        {"3/15/1996\t会議", std::nullopt},
        {"3/17\t1995年と1996年の会議", std::nullopt},  // taken by both years
        {"12/24/1997\t1996年の反省会", std::nullopt},  // 1997's, not 1996's
        {"3/17\t会議", UntakenReason::NoYearText},
        {"3/16/96\t会議", UntakenReason::ShortYear},
        {"3/18/１９９６\t会議", UntakenReason::ShortYear},
        {"1995/3/15\t会議", UntakenReason::YearFirst},
        {"1/1/2200\t会議", UntakenReason::OtherYear},
        {"1/1/2200\t1996年", UntakenReason::OtherYear},
        {"3/19/1996 会議", UntakenReason::NoTab},
        {"memo 3/17", std::nullopt},
    };
    std::string text;
    std::map<UntakenReason, int64_t> expected;
    for (const Case& c : cases) {
        text += Sj(c.Line) + "\r\n";
        if (c.Reason) ++expected[*c.Reason];
    }
    WriteBytes("lines.scd", text);
    AllYearsOutcome outcome = Run.RunAllYears("lines.scd");
    ASSERT_EQ(outcome.Result, RunResult::Converted) << outcome.Message;
    for (UntakenReason reason : AllUntakenReasons)
        EXPECT_EQ(outcome.Untaken.Count(reason), expected[reason]) << static_cast<int>(reason);
    std::map<std::string, int64_t> records;
    for (const RunOutcome& year : outcome.Years) records[year.Year] = year.Count;
    EXPECT_EQ(records, (std::map<std::string, int64_t>{{"1995", 1}, {"1996", 3}, {"1997", 1}}));
    EXPECT_EQ(ReadBytes("1995/SCD19950317.dat"), Sj("1995年と1996年の会議\r\n"));
    EXPECT_EQ(ReadBytes("1996/SCD19960317.dat"), Sj("1995年と1996年の会議\r\n"));
    EXPECT_EQ(ReadBytes("1996/SCD19960319.dat"), "");
}

TEST_F(AllYearsTest, AYearOnlyInLinesThatAreNoRecordsIsNotConverted) {
    WriteBytes("heading.scd", Sj("1995年度の予定\r\n3/15/1996\t会議\r\n"));
    AllYearsOutcome outcome = Run.RunAllYears("heading.scd");
    ASSERT_EQ(outcome.Result, RunResult::Converted) << outcome.Message;
    ASSERT_EQ(outcome.Years.size(), 1u);
    EXPECT_EQ(outcome.Years[0].Year, "1996");
    EXPECT_FALSE(fs::exists("1995"));

    WriteBytes("none.scd", Sj("1995年度の予定\r\n3/15\t会議\r\n"));
    AllYearsOutcome none = Run.RunAllYears("none.scd");
    EXPECT_EQ(none.Result, RunResult::NoData);
    EXPECT_EQ(none.Message, runmsg::NoDataOfAnyYear());
    EXPECT_EQ(none.Untaken.Count(UntakenReason::NoYearText), 1);
}

// The first line that stops the run of a converted year stops the whole run, before any folder.
TEST_F(AllYearsTest, ALineThatStopsOneYearStopsEveryYear) {
    WriteBytes("bad.scd", Sj("3/15/1996\t会議\r\n2/30/1997\t定例会\r\n1/1/1995\t元旦\r\n"));
    AllYearsOutcome outcome = Run.RunAllYears("bad.scd");
    EXPECT_EQ(outcome.Result, RunResult::Failed);
    EXPECT_EQ(outcome.Message, runmsg::NoSuchDate(2, Sj("2/30/1997\t定例会"), 2, 30, "1997") +
                                   "\n" + runmsg::NotFinished());
    EXPECT_TRUE(DayFilesBelow(".").empty());
    EXPECT_FALSE(fs::exists("1996"));
}

// All or nothing across the year folders: a stop once the first year is prepared, or a failure
// while the second year commits (the first has committed by then), leaves every folder as before.
TEST_F(AllYearsTest, AStopOrAFailureBetweenYearsChangesNoFolder) {
    WriteBytes("multi.scd", MultiYearSchedule());
    PlaceExistingDayFiles(".");
    const auto before = DayFilesBelow(".");
    enum class Strike { Stop, FailCommit };
    for (Strike strike : {Strike::Stop, Strike::FailCommit}) {
        SCOPED_TRACE(strike == Strike::Stop ? "stop" : "failed commit");
        int firsts = 0;
        TFolderTransaction::FaultForTesting = [&](std::string_view step, size_t index) {
            if (index != 0) return;
            if (strike == Strike::Stop && step == "prepare" && ++firsts == 2) Grep.Cancel = true;
            if (strike == Strike::FailCommit && step == "commit" && ++firsts == 2)
                throw EDayFileError("SCD.dat", EIO);
        };
        AllYearsOutcome outcome = Run.RunAllYears("multi.scd");
        TFolderTransaction::FaultForTesting = nullptr;
        EXPECT_EQ(outcome.Result,
                  strike == Strike::Stop ? RunResult::Cancelled : RunResult::Failed);
        EXPECT_EQ(firsts, 2);
        EXPECT_TRUE(outcome.Years.empty());
        EXPECT_EQ(DayFilesBelow("."), before);
    }
    // Nothing was left half done: a run afterwards writes every year.
    AllYearsOutcome outcome = Run.RunAllYears("multi.scd");
    ASSERT_EQ(outcome.Result, RunResult::Converted) << outcome.Message;
    EXPECT_GT(outcome.Years.size(), 1u);
}

// One question for every year, with the changes of all of them, each naming its year.
TEST_F(AllYearsTest, OneQuestionForEveryYear) {
    WriteBytes("multi.scd", MultiYearSchedule());
    PlaceExistingDayFiles(".");
    const auto before = DayFilesBelow(".");
    int asked = 0;
    ReplaceSurvey seen;
    Run.ConfirmReplace = [&](const ReplaceSurvey& survey) {
        ++asked;
        seen = survey;
        return ReplaceAnswer::Cancel;
    };
    AllYearsOutcome outcome = Run.RunAllYears("multi.scd");
    EXPECT_EQ(outcome.Result, RunResult::Cancelled);
    EXPECT_EQ(outcome.Message, runmsg::ReplaceDeclined());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(DayFilesBelow("."), before);
    std::map<int, int> changesByYear;
    for (const DayFileChange& change : seen.Changes) ++changesByYear[change.Year];
    EXPECT_EQ(changesByYear, (std::map<int, int>{{1995, 3}, {1997, 3}}));
    EXPECT_EQ(seen.Changed, 6);
}
