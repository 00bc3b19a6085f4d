// One record line to its per-day file: names, leading zeros, directories, failures, and two
// records of one day in one run.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app/RecordConverter.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "tests/FakeView.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

class RecordConverterTest : public TempDirTest {
  protected:
    void Convert(const std::string& line) {
        RE_LineInfo_t info;
        info.Line = line;
        info.LineNo = 1;
        Converter.Grep1Match(info);
    }
    std::string Year = "1996";
    std::vector<std::string> Converted;
    FakeView View;
    TRecordConverter Converter{[this] { return Year; }, Converted, View};
};

}  // namespace

TEST_F(RecordConverterTest, WritesTheRecordTextIntoItsDayFile) {
    Convert("3/15/1996\t" + Sj("会議"));
    EXPECT_EQ(ReadBytes("1996/SCD19960315.dat"), Sj("会議") + "\r\n");
    EXPECT_EQ(View.Items, std::vector<std::string>{Sj("会議")});
    EXPECT_EQ(Converted, std::vector<std::string>{Sj("会議")});
    EXPECT_EQ(GetCurrentDir(), Dir.string());
}

TEST_F(RecordConverterTest, FileNamesFollowThePiecesAsWritten) {
    struct Case {
        const char* line;
        const char* file;
        const char* content;
    } cases[] = {
        {"12/1/1996\tA\tB", "SCD19961201.dat", "A\tB\r\n"},
        {"//3//15\tx 1996", "SCD19960315.dat", "x 1996\r\n"},
        {"03/5\tx 1996", "SCD199600305.dat", "x 1996\r\n"},
        {" 3/15\tx 1996", "SCD19960 315.dat", "x 1996\r\n"},
        {"-1/$9\tx", "SCD19960-10$9.dat", "x\r\n"},
        {"2/$A\ty", "SCD199602$A.dat", "y\r\n"},
        {"3/16/1996 memo", "SCD19960316.dat", ""},
    };
    for (const Case& c : cases) {
        Convert(c.line);
        EXPECT_EQ(ReadBytes(fs::path("1996") / c.file), c.content) << c.line;
    }
    EXPECT_TRUE(View.Items.empty());  // the last record text was empty
    EXPECT_EQ(Converted.back(), "");
}

TEST_F(RecordConverterTest, BadDatesFailBeforeAnythingChanges) {
    const char* bad[] = {"\tx 1996", "19960315\tx", "3/15 1996", "/\tx", "3\tx", "a/1\tx"};
    for (const char* line : bad) {
        EXPECT_THROW(Convert(line), EConvertError) << line;
    }
    EXPECT_TRUE(Converted.empty());
    EXPECT_FALSE(fs::exists("1996"));
    EXPECT_EQ(GetCurrentDir(), Dir.string());
}

TEST_F(RecordConverterTest, TwoRecordsOfOneDayInOneRunKeepBoth) {
    WriteBytes("old", "");
    fs::create_directory("1996");
    WriteBytes("1996/SCD19960315.dat", "left by an earlier run\r\n");
    Converter.BeginRun();
    Convert("3/15\tfirst");
    Convert("3/15\tsecond");
    EXPECT_EQ(ReadBytes("1996/SCD19960315.dat"), "first\r\nsecond\r\n");
    EXPECT_EQ(Converted.size(), 2u);

    // A new run replaces the file again, so converting twice gives the same files.
    Converter.BeginRun();
    Convert("3/15\tfirst");
    Convert("3/15\tsecond");
    EXPECT_EQ(ReadBytes("1996/SCD19960315.dat"), "first\r\nsecond\r\n");
}

TEST_F(RecordConverterTest, ProgressFollowsTheCount) {
    Convert("1/1\ta");
    Convert("1/2\tb");
    Convert("1/3\tc");
    EXPECT_EQ(View.Max, 3);
    EXPECT_EQ(View.Position, 2);
}

TEST_F(RecordConverterTest, FileInPlaceOfTheYearDirectoryMeansTheCurrentDirectory) {
    WriteBytes("1996", "not a directory");
    Convert("3/15\tx");
    EXPECT_EQ(ReadBytes("SCD19960315.dat"), "x\r\n");
}

TEST_F(RecordConverterTest, UnwritableFileFailsAfterCountingAndRestoresTheDirectory) {
    if (geteuid() == 0) {
        // root writes anywhere; a directory in the file's place makes the creation fail instead
        fs::create_directories("1996/SCD19960315.dat");
    } else {
        fs::create_directory("1996");
        chmod("1996", 0555);
    }
    EXPECT_THROW(Convert("3/15\tx"), EFCreateError);
    EXPECT_EQ(Converted, std::vector<std::string>{"x"});
    EXPECT_EQ(View.Items, std::vector<std::string>{"x"});
    EXPECT_EQ(GetCurrentDir(), Dir.string());
}

TEST_F(RecordConverterTest, SplitsTheLineAtItsFirstTab) {
    RecordFields f = SplitRecordLine("//3//15//1996\tA\tB");
    EXPECT_EQ(f.DateText, "//3//15//1996");
    EXPECT_EQ(f.RecordText, "A\tB");
    EXPECT_EQ(f.Month, "3");
    EXPECT_EQ(f.Day, "15");
    EXPECT_EQ(SplitRecordLine("7").Day, "");
}
