// The day folder where Windows behaves in its own way: a replaced read-only day file stays
// read-only; a day file another program holds open without sharing is reported as in use,
// naming it; Japanese folder names and paths longer than MAX_PATH work; names Windows does not
// allow are refused before anything is made; and the lock, taken on a hidden file in the folder,
// keeps a second holder waiting. Part of day_folder_test in the Windows build
// (tests/WindowsTests.cmake), run under Wine.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <memory>
#include <string>

#include "conversion/ConversionRun.h"
#include "conversion/ErrorReasons.h"
#include "conversion/MessageLanguage.h"
#include "conversion/RunMessages.h"
#include "platform/DayFolder.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/windows/WindowsSupport.h"
#include "tests/DayFolderTestSupport.h"
#include "tests/FakeView.h"
#include "tests/TestSupport.h"
#include "tests/WindowsTestSupport.h"

namespace fs = std::filesystem;

namespace {

DWORD AttributesOf(const std::string& utf8Path) {
    return GetFileAttributesW(windows::SystemPath(utf8Path).c_str());
}

// The whole file through the platform's reader, which takes long paths as well.
std::string ReadWhole(const std::string& utf8Path) {
    TByteFile file(utf8Path);
    std::string bytes;
    char buffer[4096];
    while (size_t n = file.BlockRead(buffer, sizeof buffer)) bytes.append(buffer, n);
    return bytes;
}

// A conversion run of the fixture's kind, writing below OutputBase.
class WindowsRunTest : public DayFolderTest {
  protected:
    RunOutcome Convert(const std::string& file) { return Run.Run(file, "1996"); }

    TGrep Grep{nullptr};
    TConvertedTexts Converted;
    FakeView View;
    TRecordConverter Converter{[] { return std::string("1996"); }, Converted, View};
    TConversionRun Run{Grep, Converter, Converted, View};
};

}  // namespace

// The read-only attribute is to Windows what the permission bits are to POSIX: kept.
TEST_F(DayFolderTest, AReplacedReadOnlyDayFileStaysReadOnly) {
    TDayFolder folder("1996");
    WriteBytes("1996/SCD19960101.dat", "old\r\n");
    ASSERT_TRUE(SetFileAttributesW(L"1996\\SCD19960101.dat", FILE_ATTRIBUTE_READONLY));
    folder.ReplaceFile("SCD19960101.dat", {"new\r\n"});
    EXPECT_EQ(ReadBytes("1996/SCD19960101.dat"), "new\r\n");
    EXPECT_TRUE(AttributesOf("1996/SCD19960101.dat") & FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(Leftovers("1996").empty());
    SetFileAttributesW(L"1996\\SCD19960101.dat", FILE_ATTRIBUTE_NORMAL);
}

// Another program holds the day file open and lets nobody else delete or rename it: the replace
// fails as "in use", naming the file, and leaves it and no temporary file.
TEST_F(DayFolderTest, ADayFileHeldOpenWithoutSharingIsReportedInUse) {
    TDayFolder folder("1996");
    WriteBytes("1996/SCD19960101.dat", "old\r\n");
    windows::THandle held(CreateFileW(L"1996\\SCD19960101.dat", GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held.Valid());
    try {
        folder.ReplaceFile("SCD19960101.dat", {"new\r\n"});
        ADD_FAILURE() << "no error";
    } catch (const EDayFileError& e) {
        EXPECT_EQ(e.FileName, (Dir / "1996" / "SCD19960101.dat").string());
        EXPECT_EQ(e.ErrorCode, EBUSY);
        EXPECT_EQ(runmsg::Reason(e.ErrorCode), runmsg::Text("another program is using it"));
    }
    held.Close();
    EXPECT_EQ(ReadBytes("1996/SCD19960101.dat"), "old\r\n");
    EXPECT_TRUE(Leftovers("1996").empty());
}

// The same through a run: its message names the day file and the reason.
TEST_F(WindowsRunTest, ARunStopsAtADayFileHeldOpenAndSaysWhy) {
    fs::create_directory("1996");
    WriteBytes("1996/SCD19960102.dat", "old\r\n");
    WriteBytes("old.scd", "1/1/1996\ta\n1/2/1996\tb\n1/3/1996\tc\n");
    windows::THandle held(CreateFileW(L"1996\\SCD19960102.dat", GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(held.Valid());
    RunOutcome outcome = Convert("old.scd");
    EXPECT_EQ(outcome.Result, RunResult::Failed);
    EXPECT_NE(outcome.Message.find(
                  runmsg::DayFileNotWritten((Dir / "1996" / "SCD19960102.dat").string(), EBUSY)),
              std::string::npos)
        << outcome.Message;
    held.Close();
    EXPECT_EQ(ReadBytes("1996/SCD19960102.dat"), "old\r\n");
}

// A folder with a Japanese name (not in every ANSI code page) and a schedule file in it.
TEST_F(WindowsRunTest, JapaneseFolderAndFileNames) {
    fs::create_directory(fs::path(u8"予定"));
    WriteBytes(fs::path(u8"予定/1996年.scd"), Sj("3/15/1996\t会議\r\n"));
    Run.OutputBase = "\xE4\xBA\x88\xE5\xAE\x9A";  // 予定, as every path inside: UTF-8
    RunOutcome outcome = Convert("\xE4\xBA\x88\xE5\xAE\x9A/1996\xE5\xB9\xB4.scd");
    EXPECT_EQ(outcome.Result, RunResult::Converted) << Cp932ToUtf8(outcome.Message);
    EXPECT_EQ(ReadBytes(fs::path(u8"予定/1996/SCD19960315.dat")), Sj("会議\r\n"));
    EXPECT_EQ(outcome.Folder,
              JoinPath(JoinPath(GetCurrentDir(), "\xE4\xBA\x88\xE5\xAE\x9A"), "1996"));
}

// A year folder whose full path is far longer than MAX_PATH (260 characters) is made, written,
// looked at and replaced in like any other.
TEST_F(DayFolderTest, PathsLongerThanMaxPath) {
    LongTreeRemoval removal(JoinPath(Dir.string(), "abcdefghij"));
    std::string path = Dir.string();
    for (int i = 0; i < 30; ++i) path = JoinPath(path, "abcdefghij");
    path = JoinPath(path, "1996");
    ASSERT_GT(path.size(), 300u);
    {
        TDayFolder folder(path);
        EXPECT_TRUE(folder.CreateFile("SCD19960101.dat", {"new\r\n"}));
        EXPECT_EQ(folder.Look("SCD19960101.dat", {"new\r\n"}), DayFileState::Same);
        folder.ReplaceFile("SCD19960101.dat", {"other\r\n"});
        EXPECT_EQ(folder.FilePath("SCD19960101.dat"), JoinPath(path, "SCD19960101.dat"));
    }
    EXPECT_EQ(ReadWhole(JoinPath(path, "SCD19960101.dat")), "other\r\n");
    EXPECT_EQ(TDayFolder::Probe(path), 0);
}

// Names Windows does not allow for a folder are refused before anything is made, with an error
// that says so - the system alone would make "a:b" (Wine), open the NUL device as the folder, or
// fail with "the handle is invalid".
TEST_F(WindowsRunTest, NamesWindowsForbidsAreRefusedClearly) {
    const int invalidName = windows::WindowsErrorBase + ERROR_INVALID_NAME;
    WriteBytes("old.scd", "1/1/1996\ta\n");
    for (const char* name :
         {"a:b", "con", "NUL", "aux.txt", "lpt1", "x?y", "a<b", "trail.", "blank "}) {
        try {
            TDayFolder folder(JoinPath(name, "1996"));
            ADD_FAILURE() << name << ": no error";
        } catch (const EFolderError& e) {
            EXPECT_EQ(e.ErrorCode, invalidName) << name;
            EXPECT_EQ(e.Folder, JoinPath(JoinPath(Dir.string(), name), "1996")) << name;
        }
        EXPECT_EQ(TDayFolder::Probe(JoinPath(name, "1996")), invalidName) << name;
        Run.OutputBase = name;
        RunOutcome outcome = Convert("old.scd");
        EXPECT_EQ(outcome.Result, RunResult::Failed) << name;
        EXPECT_NE(outcome.Message.find(runmsg::Text("the name is not allowed there")),
                  std::string::npos)
            << name << ": " << outcome.Message;
    }
    // Nothing was made: the folder holds the schedule alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir), fs::directory_iterator()), 1);
    // Names that look odd but are allowed.
    for (const char* name : {" lead", "con1", "com0", "nul-x", "a.b"}) {
        EXPECT_EQ(TDayFolder::Probe(JoinPath(name, "1996")), 0) << name;
        EXPECT_NO_THROW(TDayFolder folder(JoinPath(name, "1996"))) << name;
    }
}

// The lock is taken on a hidden file in the folder. While one holder has it, a second one (a
// handle of its own, as another run has) is told to wait, waits between tries, gives up when
// asked to, and gets it once the first lets go.
TEST_F(DayFolderTest, TheLockKeepsASecondHolderWaiting) {
    TDayFolder mine("1996");
    TDayFolder theirs("1996");
    auto first = std::make_unique<TFolderLock>(mine, TFolderLock::WaitHooks{});
    ASSERT_TRUE(first->Holds());
    EXPECT_TRUE(AttributesOf(JoinPath("1996", TFolderLock::LockFileName())) &
                FILE_ATTRIBUTE_HIDDEN);

    int waiting = 0, tries = 0;
    TFolderLock::WaitHooks giveUp{[&] { ++waiting; }, [&] { return ++tries < 3; }};
    {
        TFolderLock second(theirs, giveUp);
        EXPECT_FALSE(second.Holds());
        EXPECT_EQ(second.Error(), 0);  // held by another, no error
    }
    EXPECT_EQ(waiting, 1);
    EXPECT_EQ(tries, 3);

    TFolderLock once(theirs, TFolderLock::WaitHooks{});  // no KeepWaiting: one try
    EXPECT_FALSE(once.Holds());

    tries = 0;
    TFolderLock::WaitHooks releaseOnSecondTry{nullptr, [&] {
                                                  if (++tries == 2) first.reset();
                                                  return tries < 100;
                                              }};
    TFolderLock third(theirs, releaseOnSecondTry);
    EXPECT_TRUE(third.Holds());
    EXPECT_EQ(tries, 2);
}
