// Every line accounted for: the table of record-looking lines with the reason each is not taken,
// the lines the converter skips or takes without their text, whole runs over generated schedules
// (each generated line's reason known beforehand), and the reasons' Japanese words. The English
// words are checked through scdconv by tool_language_test.
#include <gtest/gtest.h>

#include <map>

#include "conversion/UntakenLines.h"
#include "tests/ConversionRunTestSupport.h"

namespace {

constexpr UntakenReason OtherYear = UntakenReason::OtherYear;
constexpr UntakenReason NoYearText = UntakenReason::NoYearText;
constexpr UntakenReason ShortYear = UntakenReason::ShortYear;
constexpr UntakenReason YearFirst = UntakenReason::YearFirst;

struct LineCase {
    std::string Line;  // UTF-8, made CP932 for the test
    std::optional<UntakenReason> Reason;
};

// Lines without the text 1996, classified for a run of 1996.
const LineCase LinesWithoutTheYear[] = {
    // The examples users meet.
    {"3/16/96\t会議", ShortYear},
    {"3/17\t会議", NoYearText},
    {"3/18/１９９６\t会議", ShortYear},
    {"1995/3/15\t会議", YearFirst},
    {"3/17 会議", NoYearText},  // no TAB and no year: not found at all
    // Other years, in the date or only in the text (that year's run takes the line).
    {"1/1/1997\t元旦", OtherYear},
    {"12/24/97\tx", OtherYear},
    {"12/24/0\tx", OtherYear},
    {"3/17\t1997年の会議", OtherYear},
    {"3/17\t締め切り 2100", OtherYear},
    {"3/17\t2200年", NoYearText},  // no year a run converts
    {"3/17\t1899", NoYearText},
    {"3/18/１９９７\tx", ShortYear},  // full-width: no run finds it, whichever year
    {"3/18/19９6\tx", ShortYear},
    // Other ways of writing the date.
    {"３/１７\tx", NoYearText},
    {"3／17\tx", NoYearText},
    {" 3/17\tx", NoYearText},
    {"　3/17\tx", NoYearText},
    {"03/05\tx", NoYearText},
    {"3/17/x\tx", NoYearText},
    {"3/17/\tx", NoYearText},
    {"3/17", NoYearText},
    {"2001/1/1\tx", YearFirst},
    {"１９９５/3/15\tx", YearFirst},
    // Not record-looking: prose, other separators, a date that does not start the line.
    {"", std::nullopt},
    {"会議のメモ", std::nullopt},
    {"memo 3/17", std::nullopt},
    {"\t3/17\tx", std::nullopt},
    {"3-17\tx", std::nullopt},
    {"3/\tx", std::nullopt},
    {"/3/17\tx", std::nullopt},
    {"3/4ths of it", std::nullopt},
    {"3/17会議", std::nullopt},
    {"12:30/1\tx", std::nullopt},
};

TEST(UntakenLinesTest, ARecordLookingLineWithoutTheYearTextHasItsReason) {
    for (const LineCase& c : LinesWithoutTheYear) {
        std::string line = Utf8ToCp932(c.Line);
        EXPECT_EQ(ClassifyLineWithoutYear(line, 1996), c.Reason) << c.Line;
        EXPECT_EQ(LooksLikeRecord(line), c.Reason.has_value()) << c.Line;
    }
    // The two-digit year is compared with the run's.
    EXPECT_EQ(ClassifyLineWithoutYear("3/16/96\tx", 1997), OtherYear);
    EXPECT_EQ(ClassifyLineWithoutYear("3/16/97\tx", 1997), ShortYear);
    EXPECT_EQ(ClassifyLineWithoutYear("1/1/0\tx", 2000), ShortYear);
}

// The other years whose run takes a line: the line holds the year's text, and its date is a day of
// that year.
TEST(UntakenLinesTest, TheOtherYearsWhoseRunTakesALine) {
    struct Case {
        const char* line;
        std::vector<int> years;  // in a run of 1996
    } cases[] = {
        {"1/1/1997\tx", {1997}},
        {"12/24/1997\t1996 review", {1997}},
        {"3/17\t1997 and 2001", {1997, 2001}},
        {"3/17/1997\t2001", {1997}},  // 2001's run skips it as 1997's
        {"3/17/97\t1997", {1997}},
        {"2/29\t1997", {}},       // no such day in 1997
        {"1997/3/15\tx", {}},     // year first
        {"3/17\t1899 2200", {}},  // no year a run converts
        {"3/17\t19971", {1997}},  // the text, wherever it is, as the search finds it
        {"3/17\t1996", {}},       // the run's own year
        {"memo 1997", {}},        // that run would stop at it: no record
    };
    for (const Case& c : cases) EXPECT_EQ(OtherYearsTakingLine(c.line, 1996), c.years) << c.line;
    std::map<int, int64_t> years{{1995, 120}, {1997, 1234}};
    EXPECT_EQ(Cp932ToUtf8(runmsg::OtherYearsList(years)), "1995年（120件）、1997年（1,234件）");
}

TEST(UntakenLinesTest, TheTallyCountsEveryLineAndListsTheFirstOnes) {
    TUntakenLines untaken;
    for (int64_t i = 1; i <= static_cast<int64_t>(TUntakenLines::MaxListed) + 5; ++i)
        untaken.Add(i % 2 ? OtherYear : NoYearText, RE_LineInfo_t{"3/17\tx", i});
    EXPECT_EQ(untaken.Count(OtherYear) + untaken.Count(NoYearText),
              static_cast<int64_t>(TUntakenLines::MaxListed) + 5);
    EXPECT_EQ(untaken.Count(OtherYear), static_cast<int64_t>(TUntakenLines::MaxListed) / 2 + 3);
    EXPECT_EQ(untaken.Total(), static_cast<int64_t>(TUntakenLines::MaxListed) + 5);
    ASSERT_EQ(untaken.Listed().size(), TUntakenLines::MaxListed);
    EXPECT_EQ(untaken.Listed()[1].LineNo, 2);
    EXPECT_EQ(untaken.Listed()[1].Reason, NoYearText);
    EXPECT_EQ(untaken.Listed()[1].Line, "3/17<TAB>x");
    untaken.Clear();
    EXPECT_EQ(untaken.Total(), 0);
    EXPECT_TRUE(untaken.Listed().empty());
}

using UntakenRunTest = ConversionRunTest;

// The lines holding the year text that the converter skips (year first, another year) or takes
// without their text (no TAB), among lines without it, in one run: the listing is in file order.
TEST_F(UntakenRunTest, ARunAccountsForEveryLine) {
    WriteBytes("mixed.scd", Utf8ToCp932("3/15/1996\t会議\r\n"             // 1 converted
                                        "1996/3/15\t年から\r\n"           // 2 year first
                                        "3/16/96\t2桁\r\n"                // 3 two-digit year
                                        "3/17\t年なし\r\n"                // 4 no year
                                        "3/18/１９９６\t全角\r\n"         // 5 full-width year
                                        "3/19/1996 タブなし\r\n"          // 6 no TAB (taken)
                                        "12/24/1997\t1996年の反省会\r\n"  // 7 another year
                                        "1/1/1997\t元旦\r\n"              // 8 another year
                                        "会議のメモ\r\n"                  // 9 not record-looking
                                        "3/20\t1996年\r\n"));             // 10 converted
    RunOutcome outcome = Convert("mixed.scd");
    EXPECT_EQ(outcome.Result, RunResult::Converted);
    EXPECT_EQ(outcome.Count, 3);
    EXPECT_EQ(outcome.OtherYearLines, 2);
    EXPECT_EQ(outcome.NoTabLines, 1);
    const TUntakenLines& untaken = outcome.Untaken;
    EXPECT_EQ(untaken.Count(YearFirst), 1);
    EXPECT_EQ(untaken.Count(ShortYear), 2);
    EXPECT_EQ(untaken.Count(NoYearText), 1);
    EXPECT_EQ(untaken.Count(OtherYear), 2);
    EXPECT_EQ(untaken.Count(UntakenReason::NoTab), 1);
    std::vector<std::pair<int64_t, UntakenReason>> listed;
    for (const UntakenLine& line : untaken.Listed()) listed.emplace_back(line.LineNo, line.Reason);
    EXPECT_EQ(listed, (std::vector<std::pair<int64_t, UntakenReason>>{{2, YearFirst},
                                                                      {3, ShortYear},
                                                                      {4, NoYearText},
                                                                      {5, ShortYear},
                                                                      {6, UntakenReason::NoTab},
                                                                      {7, OtherYear},
                                                                      {8, OtherYear}}));
    EXPECT_EQ(untaken.Listed()[0].Line, Utf8ToCp932("1996/3/15<TAB>年から"));
    // The other years the file holds, and their records: 1997's run takes lines 7 and 8.
    EXPECT_EQ(untaken.OtherYears(), (std::map<int, int64_t>{{1997, 2}}));
    // What the run converts is as before: the year-first line makes no day file.
    EXPECT_EQ(Day("SCD19960315.dat"), Utf8ToCp932("会議\r\n"));
    EXPECT_EQ(FileCount("1996"), 3u);

    // A check counts the same.
    CheckReport report = Run.Check("mixed.scd", "1996");
    for (UntakenReason reason : AllUntakenReasons)
        EXPECT_EQ(report.Untaken.Count(reason), untaken.Count(reason));
    EXPECT_EQ(report.OtherYearLines, 2);
}

// A generated schedule of several years whose every line's reason is known as it is written: the
// run's counts add up to the lines of each kind, and records plus untaken lines to every
// record-looking line.
TEST_F(UntakenRunTest, GeneratedSchedulesAddUp) {
    uint32_t seed = 27;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    std::map<std::string, int64_t> expected;
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        int year = 1990 + static_cast<int>(next() % 16);
        std::string date = std::to_string(next() % 12 + 1) + "/" + std::to_string(next() % 28 + 1);
        std::string kind;
        switch (next() % 8) {
            case 0:
                date += "/" + std::to_string(year % 100);
                kind = year == 1996 ? "short" : "other";
                break;
            case 1:
                kind = "no year";
                break;
            case 2:
                date = std::to_string(year) + "/" + date;
                kind = "year first";
                break;
            case 3:
                text += "memo " + date + "\r\n";  // not record-looking
                continue;
            case 4:
                date += "/" + std::to_string(year);
                text += date + " " + Sj("会議") + "\r\n";  // no TAB
                kind = year == 1996 ? "no tab" : "other";
                expected[kind]++;
                if (kind == "no tab") expected["record"]++;
                continue;
            default:
                date += "/" + std::to_string(year);
                kind = year == 1996 ? "record" : "other";
                break;
        }
        expected[kind]++;
        text += date + "\t" + Sj("会議") + "\r\n";
    }
    WriteBytes("generated.scd", text);
    CheckReport report = Run.Check("generated.scd", "1996");
    EXPECT_TRUE(report.Problems.empty());
    EXPECT_EQ(report.Records, expected["record"]);
    EXPECT_EQ(report.Untaken.Count(OtherYear), expected["other"]);
    EXPECT_EQ(report.Untaken.Count(ShortYear), expected["short"]);
    EXPECT_EQ(report.Untaken.Count(NoYearText), expected["no year"]);
    EXPECT_EQ(report.Untaken.Count(YearFirst), expected["year first"]);
    EXPECT_EQ(report.Untaken.Count(UntakenReason::NoTab), expected["no tab"]);
    EXPECT_GT(expected["short"] * expected["no year"] * expected["year first"], 0);
}

// The window speaks Japanese: each reason says what to do, with the run's year.
TEST(UntakenLinesTest, TheReasonsInJapanese) {
    struct Row {
        UntakenReason Reason;
        const char* Text;
        const char* Count;
    } rows[] = {
        {OtherYear, "ほかの年のデータです。その年を変換すると変換されます",
         "変換しなかった行（ほかの年）: 1,234行"},
        {NoYearText,
         "行に4桁の年「1996」がないため見つかりません。日付に年を書いてください（3/17/1996）",
         "変換しなかった行（4桁の年がない）: 1,234行"},
        {ShortYear,
         "年が全角か2桁で書かれているため見つかりません。半角4桁で「1996」と書いてください",
         "変換しなかった行（全角か2桁の年）: 1,234行"},
        {YearFirst, "日付が年から書かれています。「月/日/年」の順に書いてください（3/15/1996）",
         "変換しなかった行（年から書いた日付）: 1,234行"},
        {UntakenReason::NoTab,
         "タブがないため、この行の文字は変換されません。日付と文字の間にタブを入れてください",
         "タブのない行（文字は変換していません）: 1,234行"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(Cp932ToUtf8(runmsg::UntakenReasonText(row.Reason, "1996")), row.Text);
        EXPECT_EQ(Cp932ToUtf8(runmsg::UntakenCount(row.Reason, 1234)), row.Count);
    }
    UntakenLine line{12, Utf8ToCp932("3/17<TAB>会議"), NoYearText};
    EXPECT_EQ(Cp932ToUtf8(runmsg::UntakenListingLine(line, "1996")),
              "12行目: 行に4桁の年「1996」がないため見つかりません。日付に年を書いてください（3/"
              "17/1996）: 「3/17<TAB>会議」");
}

}  // namespace

// The tally of the other years reads a date in its plainest spelling at once (the lines of the
// generated schedules are all so); it must count what OtherYearsTakingLine, the converter's own
// reading line by line, finds - for those lines and for every spelling near them.
TEST(UntakenLinesTest, TheOtherYearsTallyAgreesWithTheConvertersReading) {
    std::vector<std::string> lines = {
        "3/15/1997\tx",
        "3/15/97\t1997",
        "03/09/1997\t1998",
        "2/29/1996\t2000年",
        "2/29/2000\tx",
        "2/29/1900\tx",
        "2/29/97\t1997",
        "2/29\t1997 2000",
        "13/1/1997\tx",
        "0/1/1997\tx",
        "4/31/1997\tx",
        "3/15/01\t2001",
        "1997/3/15\tx",
        "1997/3\t1997",
        "3/15/1997",
        "3/15",
        "3/15\t19971998",
        "3/15/1997/2\tx",
        "3/15/\t1997",
        "3/15 1997\tx",
        " 3/15\t1997",
        "3/15/0x7CD\t1997",
        "3/15/$7CD\t1997",
        "3/15/+1997\t1997",
        "3/15/1997\t2100",
        "3/15/123456789\t1997",
        "3/15/1234567890\t1997",
        "12/31/2100\t1900",
        "3/15/1996\t1997",
        "0003/0015/1997\tx",
        "3/15/００\t2000",
    };
    uint32_t seed = 1996;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (int i = 0; i < 3000; ++i) {  // as bench/make_schedule writes them, and variations
        std::string line = std::to_string(next() % 13) + "/" + std::to_string(next() % 32) + "/" +
                           std::to_string(1990 + next() % 16);
        if (next() % 4 == 0) line = line.substr(0, line.rfind('/') + 1 + next() % 5);
        line += next() % 8 == 0 ? " " : "\t";
        if (next() % 3 == 0) line += std::to_string(1995 + next() % 8) + "年";
        lines.push_back(line);
    }
    for (int32_t year : {1996, 1997, 2000}) {
        TUntakenLines tally;
        std::map<int, int64_t> expected;
        for (const std::string& line : lines) {
            std::string cp932 = Sj(line);
            tally.AddOtherYearRecords(cp932, year);
            for (int other : OtherYearsTakingLine(cp932, year)) ++expected[other];
        }
        EXPECT_EQ(tally.OtherYears(), expected) << year;
    }
}

// The search hands the conversion only the lines whose first bytes may start a record; every
// count, listed line and other year is what the run finds when every line is handed over - for
// one year and for every year, with lines crossing the search's blocks.
TEST_F(UntakenRunTest, ScreenedLinesAreCountedAsEveryLine) {
    std::string text;
    uint32_t seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    const std::string kinds[] = {
        "%m/%d/%y\t会議",
        " %m/%d\t%y年",
        "　%m/%d/96\tx",
        "memo %m/%d/%y",
        "",
        "ｍｅｍｏ",
        "%y/%m/%d\tx",
        "３/%d\t会議",
        "\t%m/%d/%y",
        "%m/%d %y",
        std::string("\0", 1) + "%m/%d/%y\tx",
        "x%m/%d/%y\tx",
        "/%m/%d\tx",
        "%m-%d\t%y",
    };
    for (int i = 0; i < 4000; ++i) {
        std::string line = kinds[next() % std::size(kinds)];
        for (auto [key, value] :
             {std::pair<std::string, std::string>{"%m", std::to_string(next() % 12 + 1)},
              {"%d", std::to_string(next() % 28 + 1)},
              {"%y", std::to_string(1994 + next() % 5)}})
            for (size_t at; (at = line.find(key)) != std::string::npos;)
                line.replace(at, key.size(), value);
        text += Sj(line) + (next() % 3 ? "\r\n" : "\n");
    }
    WriteBytes("mixed.scd", text);
    Grep.SearchBlockSize = 97;  // lines cross the blocks
    auto check = [&](bool screened) {
        Run.ScreenOtherLines = screened;
        return Run.Check("mixed.scd", "1996");
    };
    CheckReport every = check(false), screened = check(true);
    for (UntakenReason reason : AllUntakenReasons)
        EXPECT_EQ(screened.Untaken.Count(reason), every.Untaken.Count(reason));
    EXPECT_GT(every.Untaken.Total(), 0);
    ASSERT_EQ(screened.Untaken.Listed().size(), every.Untaken.Listed().size());
    for (size_t i = 0; i < every.Untaken.Listed().size(); ++i)
        EXPECT_EQ(screened.Untaken.Listed()[i].LineNo, every.Untaken.Listed()[i].LineNo);
    EXPECT_EQ(screened.Untaken.OtherYears(), every.Untaken.OtherYears());
    EXPECT_EQ(screened.Records, every.Records);

    auto allYears = [&](bool screened) {
        Run.ScreenOtherLines = screened;
        return Run.CheckAllYears("mixed.scd");
    };
    AllYearsCheck allEvery = allYears(false), allScreened = allYears(true);
    for (UntakenReason reason : AllUntakenReasons)
        EXPECT_EQ(allScreened.Untaken.Count(reason), allEvery.Untaken.Count(reason));
    EXPECT_EQ(allScreened.Years.size(), allEvery.Years.size());
}
