// Record lines: the date table (other years, two-digit years, leading zeros, blanks, signs, hex,
// days that do not exist), the converter's work per record and at the end of a run, and the
// day-grouped store of converted texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "conversion/ConvertedTexts.h"
#include "conversion/RecordConverter.h"
#include "conversion/RecordDate.h"
#include "conversion/WritePolicy.h"
#include "platform/Files.h"
#include "tests/FakeView.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Short names let each DateCases row fit on one line.
constexpr DateVerdict Valid = DateVerdict::Valid;
constexpr DateVerdict OtherYear = DateVerdict::OtherYear;
constexpr DateVerdict NotANumber = DateVerdict::NotANumber;
constexpr DateVerdict NoSuchDate = DateVerdict::NoSuchDate;

// One table row: the record line, the year the run is for, the expected verdict and, only for
// Valid rows, the expected day file name. Rows with any other verdict leave the name empty, and
// the test never reads it.
struct DateCase {
    const char* line;
    int32_t year;
    DateVerdict verdict;
    const char* file;  // for Valid
};

// The verdict for each row depends on the year in the second column. Two-digit years count:
// "12/24/96" is Valid in 1996, but "12/24/97" is OtherYear. "1/1/0" is OtherYear in 1996 and Valid
// in 2000. A third piece that does not read as a number, such as "1996x" or "19 96", gives no
// year, so the row stays Valid. February 29 follows the leap-year rule: it is Valid in 1996 and
// 2000 and NoSuchDate in 1997 and 1900.
const DateCase DateCases[] = {
    // The third piece names the record's year; other years are skipped, before anything else.
    {"3/15/1996\tx", 1996, Valid, "SCD19960315.dat"},
    {"12/24/1997\t1996 review", 1996, OtherYear, ""},
    {"12/24/97\t1996", 1996, OtherYear, ""},
    {"12/24/96\t1996", 1996, Valid, "SCD19961224.dat"},
    {"1/1/0\t1996", 1996, OtherYear, ""},
    {"1/1/0\t2000", 2000, Valid, "SCD20000101.dat"},
    {"1/1/996\tx 1996", 1996, OtherYear, ""},
    {"1/1/+1996\tx", 1996, Valid, "SCD19960101.dat"},
    {"1/1/$7CC\tx", 1996, Valid, "SCD19960101.dat"},
    {"13/45/1997\t1996", 1996, OtherYear, ""},
    {"x/y/97\t1996", 1996, OtherYear, ""},
    {"1/1/1996x\tx", 1996, Valid, "SCD19960101.dat"},  // no number: no year, as before
    {"1/1/19 96\tx", 1996, Valid, "SCD19960101.dat"},
    // Month and day by value, two digits each.
    {"03/05\tx", 1996, Valid, "SCD19960305.dat"},
    {" 3/15\tx", 1996, Valid, "SCD19960315.dat"},
    {"+3/ 7", 1996, Valid, "SCD19960307.dat"},
    {"$3/15", 1996, Valid, "SCD19960315.dat"},
    {"0x3/$F", 1996, Valid, "SCD19960315.dat"},
    {"$A/1", 1996, Valid, "SCD19961001.dat"},
    {"//3//15//1996\tx", 1996, Valid, "SCD19960315.dat"},
    {"12/31\tx", 1996, Valid, "SCD19961231.dat"},
    // Days that do not exist.
    {"0/0\tx", 1996, NoSuchDate, ""},
    {"13/1\tx", 1996, NoSuchDate, ""},
    {"-1/5\tx", 1996, NoSuchDate, ""},
    {"4/31\tx", 1996, NoSuchDate, ""},
    {"1/32\tx", 1996, NoSuchDate, ""},
    {"2/29\tx", 1996, Valid, "SCD19960229.dat"},
    {"2/29\tx", 1997, NoSuchDate, ""},
    {"2/29\tx", 2000, Valid, "SCD20000229.dat"},
    {"2/29\tx", 1900, NoSuchDate, ""},
    {"2/30\tx", 1996, NoSuchDate, ""},
    // Pieces that do not convert.
    {"\tx 1996", 1996, NotANumber, ""},
    {"19960315\tx", 1996, NotANumber, ""},
    {"3/15 1996", 1996, NotANumber, ""},
    {"a/1\tx", 1996, NotANumber, ""},
    {"3\tx", 1996, NotANumber, ""},
    {"/\tx", 1996, NotANumber, ""},
};

// The day file name is compared only when both the expected and the actual verdict are Valid, so a
// wrong verdict fails once rather than twice.
TEST(RecordDateTest, TheDateDecidesWhereARecordGoes) {
    for (const DateCase& c : DateCases) {
        RecordDate date = CheckRecordDate(SplitRecordLine(c.line), c.year);
        EXPECT_EQ(date.Verdict, c.verdict) << c.line << " in " << c.year;
        if (c.verdict == Valid && date.Verdict == Valid) {
            // DayFileName takes the year as text and pads month and day to two digits. For
            // example, year 1996, month 3 and day 15 give SCD19960315.dat.
            EXPECT_EQ(DayFileName(std::to_string(c.year), date.Month, date.Day), c.file) << c.line;
        }
    }
}

// The date text ends at the first tab, and RecordText keeps everything after that tab, including
// later tabs. Empty pieces between repeated slashes are skipped, so "//3//15//1996/x" still yields
// 3, 15 and 1996, and the trailing "x" piece is dropped.
TEST(RecordDateTest, SplitsTheLineAtItsFirstTabAndTheDateAtSlashes) {
    RecordFields f = SplitRecordLine("//3//15//1996/x\tA\tB");
    EXPECT_EQ(f.DateText, "//3//15//1996/x");
    EXPECT_EQ(f.RecordText, "A\tB");
    EXPECT_EQ(f.Month, "3");
    EXPECT_EQ(f.Day, "15");
    EXPECT_EQ(f.Year, "1996");
    // Without a tab the whole line is date text, so RecordText is empty and the year piece keeps "
    // memo".
    RecordFields memo = SplitRecordLine("3/15/1996 memo");
    EXPECT_EQ(memo.RecordText, "");
    EXPECT_EQ(memo.Year, "1996 memo");
    // A line with a single piece has an empty day.
    EXPECT_EQ(SplitRecordLine("7").Day, "");
}

// Add takes a month, a day and a text. Texts() returns every added text in order, empty ones
// included. ForEachDay hands out each day's pieces, which joined give that day's non-empty texts,
// each ended by CRLF. Records counts all texts, empty ones too.
TEST(ConvertedTextsTest, KeepsDaysInFileBytesAndTheRunOrder) {
    TConvertedTexts texts;
    std::vector<std::string> added;
    std::map<int, std::string> days;
    // Texts of many lengths over three days: chunks fill, grow and never split a record.
    for (int i = 0; i < 3000; ++i) {
        // Days cycle 1, 2, 3, so each of the three days gets exactly 1000 of the 3000 texts.
        int day = 1 + i % 3;
        // Every seventh text is empty. The others are i % 300 bytes long, up to 299, so chunk
        // boundaries fall at many different offsets.
        std::string text =
            i % 7 == 0 ? "" : std::string(static_cast<size_t>(i % 300), 'a' + i % 26);
        texts.Add(5, day, text);
        added.push_back(text);
        // Empty texts add no bytes to a day's content but still count in Records, which is why the
        // expected count is 1000.
        if (!text.empty()) days[day] += text + "\r\n";
    }
    EXPECT_EQ(texts.Texts(), added);
    EXPECT_EQ(texts.DayCount(), 3u);
    std::map<int, std::string> written;
    texts.ForEachDay([&](const TConvertedTexts::DayContent& day) {
        EXPECT_EQ(day.Month, 5);
        EXPECT_EQ(day.Records, 1000u);
        // Joining the pieces in the given order must rebuild the day's bytes exactly, so pieces
        // come in the order they were added.
        for (std::string_view piece : day.Pieces) written[day.Day] += piece;
    });
    EXPECT_EQ(written, days);
    // clear drops both the text list and the day grouping.
    texts.clear();
    EXPECT_TRUE(texts.empty());
    EXPECT_EQ(texts.DayCount(), 0u);
}

// Convert sends a line through Grep1Match, the converting path. Check sends it through CheckMatch,
// the counting-only path.
class RecordConverterTest : public TempDirTest {
  protected:
    void Convert(const std::string& line, int32_t lineNo = 1) {
        RE_LineInfo_t info;
        info.Line = line;
        info.LineNo = lineNo;
        Converter.Grep1Match(info);
    }
    void Check(const std::string& line, int32_t lineNo = 1) {
        RE_LineInfo_t info;
        info.Line = line;
        info.LineNo = lineNo;
        Converter.CheckMatch(info);
    }
    std::string Year = "1996";
    TConvertedTexts Converted;
    FakeView View;
    // Converter keeps references to Converted and View and reads Year through the lambda at call
    // time. These members must stay declared before Converter so they are constructed first.
    TRecordConverter Converter{[this] { return Year; }, Converted, View};
};

}  // namespace

TEST_F(RecordConverterTest, KeepsRecordsAndWritesEachDayOnceAtTheEnd) {
    fs::create_directory("1996");
    WriteBytes("1996/SCD19960315.dat", "left by an earlier run\r\n");
    Converter.BeginRun();
    Convert("3/15/1996\t" + Sj("会議"));
    Convert("3/15\tsecond");
    // This line is counted in NoTabLines and warned about, yet it is kept as an empty text, so day
    // 16 still gets an empty file.
    Convert("3/16/1996 memo");  // no TAB: an empty text, an empty file
    // An empty text counts as a record but writes no line into the day 17 file.
    Convert("3/17\t");
    Convert("3/17\tafter an empty one");
    EXPECT_EQ(View.Items, std::vector<std::string>{"after an empty one"});
    EXPECT_EQ(View.Max, 5);
    EXPECT_EQ(View.Position, 4);
    EXPECT_EQ(ReadBytes("1996/SCD19960315.dat"), "left by an earlier run\r\n");  // not yet

    EXPECT_EQ(Converter.NoTabLines(), 1);
    ASSERT_EQ(Converter.Warnings().size(), 1u);
    EXPECT_EQ(Converter.Warnings()[0].Line, "3/16/1996 memo");

    TDayFolder folder("1996");
    DayFileCounts counts;
    TFolderTransaction transaction(folder);
    // Under the Replace policy, the existing 0315 file is the only one replaced. Three day files
    // are held, and all five records are counted.
    ASSERT_TRUE(PrepareDayFiles(transaction, folder, Converted, "1996", WritePolicy::Replace,
                                counts, [] { return false; }));
    transaction.Commit();
    EXPECT_EQ(ReadBytes("1996/SCD19960315.dat"), Sj("会議") + "\r\nsecond\r\n");
    EXPECT_TRUE(fs::exists("1996/SCD19960316.dat"));
    EXPECT_EQ(ReadBytes("1996/SCD19960316.dat"), "");
    EXPECT_EQ(ReadBytes("1996/SCD19960317.dat"), "after an empty one\r\n");
    EXPECT_EQ(counts.Records, 5);
    EXPECT_EQ(counts.Holding(), 3);
    EXPECT_EQ(counts.Replaced, 1);
    EXPECT_EQ(Converted.Texts(),
              (std::vector<std::string>{Sj("会議"), "second", "", "", "after an empty one"}));
    // Writing the files leaves the current directory where the fixture set it.
    EXPECT_EQ(GetCurrentDir(), Dir.string());
}

// An other-year line is only counted. Each bad date throws EBadRecordDate and leaves no text, no
// view item and no year folder behind.
TEST_F(RecordConverterTest, OtherYearsLeaveNoTraceAndBadDatesChangeNothing) {
    Converter.BeginRun();
    Convert("12/24/1997\t1996" + Sj("年の反省会"));
    EXPECT_EQ(Converter.OtherYearLines(), 1);
    for (const char* bad : {"\tx 1996", "3/15 1996", "2/30\tx", "13/1\tx"}) {
        EXPECT_THROW(Convert(bad), EBadRecordDate) << bad;
    }
    EXPECT_TRUE(Converted.empty());
    EXPECT_TRUE(View.Items.empty());
    EXPECT_EQ(View.Max, 0);
    EXPECT_FALSE(fs::exists("1996"));  // the folder comes with the first record
    try {
        // For 2/30 the exception reports NoSuchDate together with the month and day it read.
        Convert("2/30/1996\tx");
    } catch (const EBadRecordDate& e) {
        EXPECT_TRUE(e.NoSuchDate);
        EXPECT_EQ(e.Month, 2);
        EXPECT_EQ(e.Day, 30);
    }
}

// A plain file named "1996" is in the folder's place. Converting still keeps the record in memory,
// but opening the day folder throws EFolderError with the full path and ENOTDIR. The file is left
// alone and stays the only entry.
TEST_F(RecordConverterTest, RecordsMakeNoFolderAFileNamedLikeItStopsTheWriting) {
    WriteBytes("1996", "not a folder");
    Converter.BeginRun();
    Convert("3/15\tx");
    EXPECT_EQ(Converted.size(), 1u);
    try {
        TDayFolder folder("1996");
        ADD_FAILURE() << "no error";
    } catch (const EFolderError& e) {
        EXPECT_EQ(e.Folder, (Dir / "1996").string());
        EXPECT_EQ(e.ErrorCode, ENOTDIR);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    EXPECT_EQ(ReadBytes("1996"), "not a folder");
}

TEST_F(RecordConverterTest, ACheckCountsAndCollectsWithoutWriting) {
    Converter.BeginRun();
    Check("3/15/1996\ta", 1);
    Check("3/15/1996\tb", 2);
    Check("4/31/1996\tc", 3);
    Check("12/24/1997\t1996", 4);
    Check("memo 1996", 5);
    Check("4/1\td", 6);
    EXPECT_EQ(Converter.Records(), 3);
    EXPECT_EQ(Converter.DayFiles(), 2);
    EXPECT_EQ(Converter.OtherYearLines(), 1);
    ASSERT_EQ(Converter.Problems().size(), 2u);
    EXPECT_EQ(Converter.Problems()[0].LineNo, 3);
    EXPECT_EQ(Converter.Problems()[0].Line, "4/31/1996<TAB>c");
    EXPECT_EQ(Converter.Problems()[1].LineNo, 5);
    EXPECT_EQ(Converted.size(), 3u);  // kept, to compare with existing day files
    EXPECT_FALSE(fs::exists("1996"));
}

// A run that goes on as a check after its first failing line lists that line as the check does.
TEST_F(RecordConverterTest, ARefusedLineIsListedAsTheCheckListsIt) {
    // For each refused line, a check run and a converting run whose EBadRecordDate goes to
    // AddProblem must list the same line number, text and reason. BeginRun before each run starts
    // the problem list afresh, so each run ends with exactly one entry.
    for (const char* line : {"4/31/1996\tc", "memo 1996"}) {
        Converter.BeginRun();
        Check(line, 7);
        ASSERT_EQ(Converter.Problems().size(), 1u) << line;
        const LineProblem checked = Converter.Problems()[0];
        Converter.BeginRun();
        try {
            Convert(line, 7);
            ADD_FAILURE() << "no error for " << line;
        } catch (const EBadRecordDate& e) {
            Converter.AddProblem(e);
        }
        ASSERT_EQ(Converter.Problems().size(), 1u) << line;
        EXPECT_EQ(Converter.Problems()[0].LineNo, checked.LineNo) << line;
        EXPECT_EQ(Converter.Problems()[0].Line, checked.Line) << line;
        EXPECT_EQ(Converter.Problems()[0].Reason, checked.Reason) << line;
    }
}
