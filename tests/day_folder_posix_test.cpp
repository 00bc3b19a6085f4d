// Day files on POSIX: a link, FIFO or device at a day file's name is replaced, never written
// through; a folder renamed while it is open still gets the files; a full disk and a SIGKILL in
// the middle of writing leave every day file with its old content or a complete new one, and no
// temporary file survives a failure. Part of day_folder_test on Linux (tests/CMakeLists.txt).
// The renamed folder is here because Wine, where the Windows build's tests run, keeps telling a
// folder's old name after a rename (GetFinalPathNameByHandleW).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "conversion/ConversionRun.h"
#include "conversion/ErrorReasons.h"
#include "conversion/RunMessages.h"
#include "platform/DayFolder.h"
#include "tests/DayFolderTestSupport.h"
#include "tests/FakeView.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// Schedule lines for the given days of January 1996, `perDay` records of `width` bytes each,
// and the day files they give.
std::string Schedule(int days, int perDay, size_t width,
                     std::map<std::string, std::string>& files) {
    std::string bytes;
    for (int r = 0; r < perDay; ++r) {
        for (int d = 1; d <= days; ++d) {
            std::string text = std::to_string(r) + std::string(width, 'a' + d % 26);
            bytes += "1/" + std::to_string(d) + "/1996\t" + text + "\r\n";
            files[DayFileName("1996", 1, d)] += text + "\r\n";
        }
    }
    return bytes;
}

// Every day file holds its old content or the complete new one.
void ExpectOldOrWhole(const fs::path& folder, const std::map<std::string, std::string>& expected,
                      const std::string& old) {
    for (const auto& [name, content] : expected) {
        std::string now = ReadBytes(folder / name);
        EXPECT_TRUE(now == old || now == content)
            << name << " holds " << now.size() << " bytes: neither old nor whole";
    }
}

}  // namespace

TEST_F(DayFolderTest, WhatIsAtTheNameIsReplacedNeverOpened) {
    WriteBytes("outside.txt", "must stay");
    TDayFolder folder("1996");
    struct Planted {
        const char* what;
        std::function<void(const std::string&)> plant;
    } planted[] = {
        {"symbolic link", [](const std::string& at) { fs::create_symlink("../outside.txt", at); }},
        {"dangling link", [](const std::string& at) { fs::create_symlink("../nowhere", at); }},
        {"FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); }},
        // A device needs root; elsewhere the name stays free and the row checks a plain write.
        {"device", [](const std::string& at) { mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)); }},
    };
    int day = 1;
    for (const Planted& p : planted) {
        std::string name = DayFileName("1996", 1, day++);
        p.plant("1996/" + name);
        folder.ReplaceFile(name, {"new ", "content\r\n"});  // a FIFO opened would block here
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("1996/" + name))) << p.what;
        EXPECT_EQ(ReadBytes("1996/" + name), "new content\r\n") << p.what;
    }
    EXPECT_EQ(ReadBytes("outside.txt"), "must stay");
    EXPECT_FALSE(fs::exists("nowhere"));
    EXPECT_TRUE(Leftovers("1996").empty());
}

TEST_F(DayFolderTest, TheFolderIsUsedByItsHandleEvenWhenRenamed) {
    TDayFolder folder("1996");
    fs::rename("1996", "moved");
    folder.ReplaceFile("SCD19960101.dat", {"x\r\n"});
    EXPECT_EQ(ReadBytes("moved/SCD19960101.dat"), "x\r\n");
    EXPECT_FALSE(fs::exists("1996"));
    EXPECT_EQ(fs::path(folder.CurrentPath()).filename(), "moved");
}

// A link at a day file's name is a name that exists: a day file that must be new is not written
// there, and the link is not followed - through an unnamed file and through a temporary name.
TEST_F(DayFolderTest, CreateFileNeverFollowsALink) {
    for (bool unnamed : {true, false}) {
        fs::remove_all("1996");
        TDayFolder::SetUnnamedFilesForTesting(unnamed);
        TDayFolder folder("1996");
        fs::create_symlink("../nowhere", "1996/SCD19960103.dat");
        EXPECT_FALSE(folder.CreateFile("SCD19960103.dat", {"other\r\n"})) << unnamed;
        EXPECT_FALSE(fs::exists("nowhere")) << unnamed;
        EXPECT_TRUE(Leftovers("1996").empty()) << unnamed;
    }
    TDayFolder::SetUnnamedFilesForTesting(true);
}

// A tiny tmpfs as the current directory: the run fills it.
class FullDiskTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directory("disk");
        if (mount("tmpfs", "disk", "tmpfs", 0, "size=64k") != 0) {
            GTEST_SKIP() << "mounting a tmpfs is not allowed here (" << std::strerror(errno)
                         << "): the disk-full test is skipped";
        }
        Mounted = true;
    }
    void TearDown() override {
        if (Mounted) {
            fs::current_path(Dir);
            umount2((Dir / "disk").c_str(), MNT_DETACH);
        }
        TempDirTest::TearDown();
    }
    bool Mounted = false;
};

TEST_F(FullDiskTest, EveryDayFileIsOldOrWholeAndNoTemporaryFileRemains) {
    std::map<std::string, std::string> expected;
    WriteBytes("old.scd", Schedule(6, 40, 500, expected));  // ~20 kB a day, 120 kB in all
    fs::current_path("disk");
    fs::create_directory("1996");
    for (const auto& [name, content] : expected) WriteBytes("1996/" + name, "old\r\n");

    TGrep grep(nullptr);
    TConvertedTexts texts;
    FakeView view;
    TRecordConverter converter([] { return std::string("1996"); }, texts, view);
    TConversionRun run(grep, converter, texts, view);
    RunOutcome outcome = run.Run((Dir / "old.scd").string(), "1996");

    EXPECT_EQ(outcome.Result, RunResult::Failed);
    EXPECT_NE(outcome.Message.find(runmsg::Reason(ENOSPC)), std::string::npos);
    EXPECT_NE(outcome.Message.find(runmsg::WriteAdvice(ENOSPC)), std::string::npos);
    EXPECT_NE(outcome.Message.find(runmsg::NotFinished()), std::string::npos);
    EXPECT_EQ(outcome.DayFiles, 0);
    // All or nothing: every day file is still the old one.
    for (const auto& [name, content] : expected)
        EXPECT_EQ(ReadBytes("1996/" + name), "old\r\n") << name;
    EXPECT_TRUE(Leftovers("1996").empty());
}

TEST_F(DayFolderTest, AKillInMidWriteLeavesEveryDayFileOldOrWhole) {
    std::map<std::string, std::string> expected;
    WriteBytes("big.scd", Schedule(28, 400, 1000, expected));  // 400 kB a day, 11 MB in all
    std::string scdconv = std::string(SJ_BINARY_DIR) + "/cli/scdconv";
    int killedWhileWriting = 0;
    for (int round = 0; round < 5; ++round) {
        fs::remove_all("out");
        fs::create_directories("out/1996");
        for (const auto& [name, content] : expected) WriteBytes("out/1996/" + name, "old\r\n");

        char* argv[] = {scdconv.data(), const_cast<char*>("-C"), const_cast<char*>("out"),
                        const_cast<char*>("big.scd"), nullptr};
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, scdconv.c_str(), nullptr, nullptr, argv, environ), 0);
        // Kill as soon as a temporary file shows, a little later in each round.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Leftovers("out/1996").empty() && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(child, nullptr, WNOHANG) == child) {
                child = 0;
                break;
            }
        }
        if (child != 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(300 * round));
            kill(child, SIGKILL);
            int status = 0;
            waitpid(child, &status, 0);
            if (WIFSIGNALED(status)) ++killedWhileWriting;
        }
        ExpectOldOrWhole("out/1996", expected, "old\r\n");
    }
    EXPECT_GT(killedWhileWriting, 0) << "no round was killed while writing";
}
