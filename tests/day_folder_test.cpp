// Day files are whole or untouched: a failed write leaves the name as it was and no temporary
// file, and a day file that must be new never replaces one. Runs on every system; what is only
// POSIX's (links, FIFOs and devices at a day file's name, a renamed folder, a full disk, a kill in
// mid-write) is in day_folder_posix_test.cpp, and what is Windows' own in
// day_folder_windows_test.cpp.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/DayFolder.h"
#include "tests/DayFolderTestSupport.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

TEST_F(DayFolderTest, AFailedReplaceLeavesTheNameAndNoTemporaryFile) {
    TDayFolder folder("1996");
    fs::create_directory("1996/SCD19960101.dat");
    try {
        folder.ReplaceFile("SCD19960101.dat", {"x\r\n"});
        ADD_FAILURE() << "no error";
    } catch (const EDayFileError& e) {
        EXPECT_EQ(e.FileName, (Dir / "1996" / "SCD19960101.dat").string());
        EXPECT_EQ(e.ErrorCode, EISDIR);
    }
    EXPECT_TRUE(fs::is_directory("1996/SCD19960101.dat"));
    EXPECT_TRUE(Leftovers("1996").empty());
}

// A day file that must be new is written whole, never over an existing name, and leaves no
// temporary file - through an unnamed file, and the way of file systems that have none (the only
// way on Windows). A link at the name counts as existing too: day_folder_posix_test.cpp.
TEST_F(DayFolderTest, CreateFileNeverReplaces) {
    for (bool unnamed : {true, false}) {
        fs::remove_all("1996");
        TDayFolder::SetUnnamedFilesForTesting(unnamed);
        TDayFolder folder("1996");
        EXPECT_TRUE(folder.CreateFile("SCD19960101.dat", {"new ", "day\r\n"})) << unnamed;
        EXPECT_EQ(ReadBytes("1996/SCD19960101.dat"), "new day\r\n") << unnamed;
        WriteBytes("1996/SCD19960102.dat", "kept\r\n");
        EXPECT_FALSE(folder.CreateFile("SCD19960102.dat", {"other\r\n"})) << unnamed;
        EXPECT_EQ(ReadBytes("1996/SCD19960102.dat"), "kept\r\n") << unnamed;
        EXPECT_EQ(folder.Look("SCD19960101.dat", {"new day\r\n"}), DayFileState::Same);
        EXPECT_EQ(folder.Look("SCD19960102.dat", {"kept\r\nmore"}), DayFileState::Different);
        EXPECT_EQ(folder.Look("SCD19960104.dat", {""}), DayFileState::Missing);
        EXPECT_TRUE(Leftovers("1996").empty()) << unnamed;
    }
    TDayFolder::SetUnnamedFilesForTesting(true);
}
