// A conversion never takes away what the user already has: a run that stops leaves every
// existing day file as it was, a run that finishes replaces and says so, two runs into one folder
// take turns, signals end even a blocked read, and a refused file makes no folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <new>
#include <thread>

#include "conversion/ConversionRun.h"
#include "conversion/RecordDate.h"
#include "conversion/RunMessages.h"
#include "platform/Application.h"
#include "presenter/BoxMessage.h"
#include "tests/CliRunner.h"
#include "tests/FakeView.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using Files = std::map<std::string, std::string>;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves far more address space than any limit a test could set.
constexpr bool AddressSpaceCanBeLimited = false;
#else
constexpr bool AddressSpaceCanBeLimited = true;
#endif

// Every file in a folder by name, with its content; empty for a missing folder.
Files Snapshot(const fs::path& folder) {
    Files files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = ReadBytes(entry.path());
    return files;
}

// A schedule of `days` days of January 1996 with `perDay` records each, the days interleaved so
// that a run stopped half-way has part of every day; `tag` tells one file's texts from another's.
struct Schedule {
    std::string Bytes;
    Files Complete;  // the day files of a finished run
    size_t Records = 0;
};

Schedule MakeSchedule(const std::string& tag, int days, int perDay, size_t width = 8) {
    Schedule s;
    for (int r = 0; r < perDay; ++r) {
        for (int d = 1; d <= days; ++d) {
            std::string text = tag + std::to_string(r) + std::string(width, 'a' + d % 26);
            s.Bytes += "1/" + std::to_string(d) + "/1996\t" + text + "\r\n";
            s.Complete[DayFileName("1996", 1, d)] += text + "\r\n";
            ++s.Records;
        }
    }
    return s;
}

// After a run that stopped: every file that existed is as it was; every new one holds the first
// records of its day, whole lines only.
void ExpectNothingTakenAway(const Files& before, const Files& after, const Files& complete,
                            const std::string& row) {
    for (const auto& [name, content] : before) {
        auto now = after.find(name);
        ASSERT_NE(now, after.end()) << row << ": " << name << " is gone";
        EXPECT_EQ(now->second, content) << row << ": " << name << " was changed";
    }
    for (const auto& [name, content] : after) {
        if (before.count(name)) continue;
        auto whole = complete.find(name);
        ASSERT_NE(whole, complete.end()) << row << ": unexpected " << name;
        EXPECT_EQ(whole->second.compare(0, content.size(), content), 0) << row << ": " << name;
        EXPECT_TRUE(content.empty() || content.back() == '\n') << row << ": " << name;
    }
}

// scdconv started in the background, its standard error into a file.
struct Child {
    pid_t Pid = 0;
    std::string ErrFile;

    int Wait() {
        int status = 0;
        waitpid(Pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);  // killed
    }
    // Waits until the program has its own handlers for SIGINT and SIGTERM (or 20 s pass).
    bool WaitForStopHandlers() const {
        const unsigned long wanted = (1ul << (SIGINT - 1)) | (1ul << (SIGTERM - 1));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::string status = ReadBytes("/proc/" + std::to_string(Pid) + "/status");
            size_t at = status.find("SigCgt:\t");
            if (at != std::string::npos &&
                (std::stoul(status.substr(at + 8, 16), nullptr, 16) & wanted) == wanted)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    std::string Err() const { return ReadBytes(ErrFile); }
    // Waits until standard error holds text (or 20 s pass).
    bool WaitForErr(const std::string& text) const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Err().find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

Child Start(const std::vector<std::string>& args, const std::string& errFile,
            const std::string& shellPrefix = "") {
    Child child;
    child.ErrFile = errFile;
    std::string command = shellPrefix + "exec " + ToolCommand("cli/scdconv", args) + " 2>" +
                          ShellQuote(errFile) + " >/dev/null";
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), command.data(), nullptr};
    EXPECT_EQ(posix_spawn(&child.Pid, "/bin/sh", nullptr, nullptr, argv, environ), 0);
    return child;
}

// Bytes the process has read so far.
uint64_t BytesRead(pid_t pid) {
    std::string text = ReadBytes("/proc/" + std::to_string(pid) + "/io");
    size_t at = text.find("rchar: ");
    return at == std::string::npos ? 0 : std::stoull(text.substr(at + 7));
}

// The lock a run takes, held by the test.
class HeldFolder {
  public:
    explicit HeldFolder(const std::string& folder) {
        fs::create_directories(folder);
        Fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);  // not shared with the runs
        EXPECT_EQ(flock(Fd, LOCK_EX), 0);
    }
    ~HeldFolder() { Release(); }
    void Release() {
        if (Fd >= 0) close(Fd);
        Fd = -1;
    }

  private:
    int Fd = -1;
};

class ExistingDayFilesTest : public TempDirTest {
  protected:
    RunOutcome Convert(const std::string& file) { return Run.Run(file, "1996"); }

    TGrep Grep{nullptr};
    TConvertedTexts Converted;
    FakeView View;
    TRecordConverter Converter{[] { return std::string("1996"); }, Converted, View};
    TConversionRun Run{Grep, Converter, Converted, View};
};

enum class FolderState { Empty, SameFileBefore, OtherFileBefore };

// Sets the folder up as the state says; the other file covers the same days and one more.
void Prepare(FolderState state, const Schedule& same, const Schedule& other) {
    fs::remove_all("1996");
    if (state == FolderState::Empty) return;
    fs::create_directory("1996");
    const Files& files = state == FolderState::SameFileBefore ? same.Complete : other.Complete;
    for (const auto& [name, content] : files) WriteBytes("1996/" + name, content);
}

const char* Name(FolderState state) {
    switch (state) {
        case FolderState::Empty:
            return "empty folder";
        case FolderState::SameFileBefore:
            return "complete earlier output";
        case FolderState::OtherFileBefore:
            return "another file's output";
    }
    return "";
}

}  // namespace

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

// Signals and a memory cap stop scdconv itself; nothing it held before is lost.
TEST_F(ExistingDayFilesTest, ScdconvStoppedBySignalsOrMemoryTakesNothingAway) {
    const Schedule file = MakeSchedule("new", 28, 40000, 20);  // about 40 MB
    const Schedule other = MakeSchedule("old", 29, 10);
    WriteBytes("big.scd", file.Bytes);
    struct Row {
        const char* name;
        int signal;  // 0: the memory cap
        int exit;
    } rows[] = {{"SIGINT", SIGINT, 130}, {"SIGTERM", SIGTERM, 143}, {"memory cap", 0, 2}};
    for (const Row& row : rows) {
        if (row.signal == 0 && !AddressSpaceCanBeLimited) continue;
        for (FolderState state : {FolderState::SameFileBefore, FolderState::OtherFileBefore}) {
            std::string shown = std::string(row.name) + ", " + Name(state);
            Prepare(state, file, other);
            Files before = Snapshot("1996");
            Child child = Start({"big.scd"}, "err.txt", row.signal ? "" : "ulimit -v 30000; ");
            if (row.signal != 0) {
                while (BytesRead(child.Pid) < 5'000'000 &&
                       waitpid(child.Pid, nullptr, WNOHANG) == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                kill(child.Pid, row.signal);
            }
            EXPECT_EQ(child.Wait(), row.exit) << shown << ": " << child.Err();
            if (row.signal == 0) {
                EXPECT_NE(child.Err().find("Memory ran out"), std::string::npos) << child.Err();
            }
            ExpectNothingTakenAway(before, Snapshot("1996"), file.Complete, shown);
        }
    }
}

TEST_F(ExistingDayFilesTest, ReplacingIsNeverSilentAndTheSameContentIsNotRewritten) {
    const Schedule a = MakeSchedule("a", 3, 2);
    const Schedule b = MakeSchedule("b", 2, 2);
    WriteBytes("a.scd", a.Bytes);
    WriteBytes("b.scd", b.Bytes);
    CliResult first = RunCommand(ToolCommand("cli/scdconv", {"a.scd"}) + " 2>&1");
    EXPECT_EQ(first.Exit, 0);
    EXPECT_EQ(first.Out.find("replaced"), std::string::npos) << first.Out;
    chmod("1996/SCD19960101.dat", 0600);
    struct stat kept;
    ASSERT_EQ(stat("1996/SCD19960103.dat", &kept), 0);

    // The same file again: silent, nothing written.
    CliResult again = RunCommand(ToolCommand("cli/scdconv", {"a.scd"}) + " 2>&1");
    EXPECT_EQ(again.Exit, 0);
    EXPECT_EQ(again.Out.find("replaced"), std::string::npos) << again.Out;
    struct stat now;
    ASSERT_EQ(stat("1996/SCD19960103.dat", &now), 0);
    EXPECT_EQ(now.st_ino, kept.st_ino);

    // Another file with two of the days: the check says so, the run says so.
    CliResult check = RunTool("cli/scdconv", {"--check", "b.scd"});
    EXPECT_NE(check.Out.find("would replace 2 day files (2 with other content)"), std::string::npos)
        << check.Out;
    CliResult other = RunCommand(ToolCommand("cli/scdconv", {"b.scd"}) + " 2>&1 >/dev/null");
    EXPECT_EQ(other.Exit, 0);
    EXPECT_EQ(other.Out, "scdconv: replaced 2 existing day files with other content\n");
    EXPECT_EQ(ReadBytes("1996/SCD19960101.dat"), b.Complete.at("SCD19960101.dat"));
    EXPECT_EQ(ReadBytes("1996/SCD19960103.dat"), a.Complete.at("SCD19960103.dat"));
    struct stat mode;
    ASSERT_EQ(stat("1996/SCD19960101.dat", &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0600u);  // the replaced file's mode stays
}

// Two runs into one folder take turns: the folder ends as one run's result written over the
// other's, never a mix; --no-wait gives up at once; a wait ends at a signal.
TEST_F(ExistingDayFilesTest, OneRunPerFolderAtATime) {
    const Schedule a = MakeSchedule("a", 30, 200);
    const Schedule b = MakeSchedule("b", 30, 200);
    WriteBytes("a.scd", a.Bytes);
    WriteBytes("b.scd", b.Bytes);
    {
        HeldFolder held("out/1996");
        Child first = Start({"-C", "out", "a.scd"}, "a.err");
        Child second = Start({"-C", "out", "b.scd"}, "b.err");
        ASSERT_TRUE(first.WaitForErr("waiting"));
        ASSERT_TRUE(second.WaitForErr("waiting"));

        CliResult busy = RunTool("cli/scdconv", {"--no-wait", "-C", "out", "a.scd"}, true);
        EXPECT_EQ(busy.Exit, 2);
        EXPECT_NE(busy.Out.find("Another conversion is writing into the folder"), std::string::npos)
            << busy.Out;

        Child stopped = Start({"-C", "out", "a.scd"}, "c.err");
        ASSERT_TRUE(stopped.WaitForErr("waiting"));
        kill(stopped.Pid, SIGTERM);
        EXPECT_EQ(stopped.Wait(), 143) << stopped.Err();
        EXPECT_TRUE(Snapshot("out/1996").empty());

        held.Release();
        EXPECT_EQ(first.Wait(), 0) << first.Err();
        EXPECT_EQ(second.Wait(), 0) << second.Err();
    }
    Files after = Snapshot("out/1996");
    EXPECT_TRUE(after == a.Complete || after == b.Complete) << "a mix of both runs";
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

// A read blocked on a FIFO ends at SIGINT or SIGTERM: whether no writer has opened it yet or one
// has and sends nothing.
TEST_F(ExistingDayFilesTest, SignalsEndABlockedRead) {
    ASSERT_EQ(mkfifo("f.scd", 0666), 0);
    for (bool writer : {false, true}) {
        for (const char* mode : {"--check", "--year"}) {
            for (int signal : {SIGINT, SIGTERM}) {
                std::vector<std::string> args = {mode, "f.scd"};
                if (std::string(mode) == "--year") args = {"--year", "1996", "f.scd"};
                Child child = Start(args, "err.txt");
                ASSERT_TRUE(child.WaitForStopHandlers());
                int fd = writer ? open("f.scd", O_WRONLY) : -1;              // waits for the reader
                std::this_thread::sleep_for(std::chrono::milliseconds(50));  // now blocked
                kill(child.Pid, signal);
                EXPECT_EQ(child.Wait(), 128 + signal) << mode << " writer " << writer;
                if (fd >= 0) close(fd);
            }
        }
    }
    EXPECT_FALSE(fs::exists("1996"));
}

TEST_F(ExistingDayFilesTest, NoFolderIsMadeForARefusedFileOrNothingToWrite) {
    WriteBytes("utf8.scd", "3/15/1996\t\xE4\xBC\x9A\xE8\xAD\xB0\r\n");
    WriteBytes("bad.scd", "2/30/1996\tx\r\n");
    struct Row {
        const char* name;
        std::string command;
    } rows[] = {
        {"missing", ToolCommand("cli/scdconv", {"-C", "new", "missing.scd"})},
        {"UTF-8", ToolCommand("cli/scdconv", {"-C", "new", "utf8.scd"})},
        {"UTF-8 stream",
         "cat utf8.scd | " + ToolCommand("cli/scdconv", {"-C", "new", "/dev/stdin"})},
        {"bad first record", ToolCommand("cli/scdconv", {"-C", "new", "bad.scd"})},
    };
    for (const Row& row : rows) {
        CliResult r = RunCommand(row.command + " 2>&1");
        EXPECT_EQ(r.Exit, 2) << row.name;
        EXPECT_EQ(r.Out.find("new"), std::string::npos) << row.name << ": " << r.Out;
        EXPECT_FALSE(fs::exists("new")) << row.name;
    }
    // The check looks at the year folder below -C, not at a "1996" here.
    WriteBytes("1996", "a file");
    WriteBytes("good.scd", "3/15/1996\tx\r\n");
    EXPECT_EQ(RunTool("cli/scdconv", {"--check", "-C", "new", "good.scd"}).Exit, 0);
    EXPECT_EQ(RunTool("cli/scdconv", {"--check", "good.scd"}).Exit, 2);
    EXPECT_FALSE(fs::exists("new"));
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
