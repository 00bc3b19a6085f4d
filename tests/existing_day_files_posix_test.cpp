// Existing day files and scdconv on POSIX: signals and a memory cap stop the tool and take
// nothing away, replacing is never silent and keeps the permission bits, two runs into one folder
// take turns (the test holds the folder's flock), signals end a read blocked on a FIFO, and a
// refused file makes no folder. Part of existing_day_files_test on Linux (tests/CMakeLists.txt).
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
#include <thread>

#include "conversion/FolderTransaction.h"
#include "tests/CliRunner.h"
#include "tests/ExistingDayFilesTestSupport.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves far more address space than any limit a test could set.
constexpr bool AddressSpaceCanBeLimited = false;
#else
constexpr bool AddressSpaceCanBeLimited = true;
#endif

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

}  // namespace

// Signals and a memory cap stop scdconv itself; nothing it held before is lost.
TEST_F(ExistingDayFilesTest, ScdconvStoppedBySignalsOrMemoryTakesNothingAway) {
    const Schedule file = MakeSchedule("new", 28, 40000, 20);  // about 40 MB
    const Schedule other = MakeSchedule("old", 29, 10);
    WriteBytes("big.scd", file.Bytes);
    struct Row {
        const char* name;
        int signal;  // 0: the memory cap
        int exit;
    } rows[] = {{"SIGINT", SIGINT, 130},
                {"SIGTERM", SIGTERM, 143},
                {"SIGHUP", SIGHUP, 129},
                {"memory cap", 0, 2}};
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
            EXPECT_NE(child.Err().find("No day file has been changed"), std::string::npos)
                << shown << ": " << child.Err();
            ExpectNothingChanged(before, Snapshot("1996"), shown);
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

    // The same file checked: nothing would change, and the check says nothing about it.
    CliResult same = RunTool("cli/scdconv", {"--check", "a.scd"});
    EXPECT_EQ(same.Out.find("would"), std::string::npos) << same.Out;

    // Another file with two of the days: the check says so, the run says so.
    CliResult check = RunTool("cli/scdconv", {"--check", "b.scd"});
    EXPECT_NE(check.Out.find("would replace 2 existing day files with other content"),
              std::string::npos)
        << check.Out;
    CliResult merge = RunTool("cli/scdconv", {"--check", "--merge", "b.scd"});
    EXPECT_NE(merge.Out.find("would add lines to 2 existing day files"), std::string::npos)
        << merge.Out;
    CliResult other = RunCommand(ToolCommand("cli/scdconv", {"b.scd"}) + " 2>/dev/null");
    EXPECT_EQ(other.Exit, 0);
    EXPECT_EQ(other.Out,
              "The conversion has finished\n4 records converted\n2 day files replaced\n"
              "folder: " +
                  (fs::current_path() / "1996").string() + "\n");
    EXPECT_EQ(ReadBytes("1996/SCD19960101.dat"), b.Complete.at("SCD19960101.dat"));
    EXPECT_EQ(ReadBytes("1996/SCD19960103.dat"), a.Complete.at("SCD19960103.dat"));
    struct stat mode;
    ASSERT_EQ(stat("1996/SCD19960101.dat", &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0600u);  // the replaced file's mode stays
}

// Every entry below a folder, hidden ones included, with what would show that it was written,
// made, renamed or removed: a file's inode, size and modification time, a folder's modification
// time (which any entry made, renamed or removed inside it moves on).
std::map<std::string, std::string> Traces(const fs::path& folder) {
    std::map<std::string, std::string> traces;
    auto trace = [&](const fs::path& path) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) return;
        traces[path.string()] = std::to_string(info.st_ino) + " " + std::to_string(info.st_size) +
                                " " + std::to_string(info.st_mtim.tv_sec) + "." +
                                std::to_string(info.st_mtim.tv_nsec);
    };
    trace(folder);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) trace(entry.path());
    return traces;
}

// A run of content the folder already holds writes nothing at all: no day file, no temporary
// file, no record kept for undo - whether it replaces or merges, and whatever runs the folder
// keeps from before.
TEST_F(ExistingDayFilesTest, ARunOfTheContentAlreadyThereWritesNothing) {
    const Schedule a = MakeSchedule("a", 28, 30);
    const Schedule b = MakeSchedule("b", 20, 3);
    WriteBytes("a.scd", a.Bytes);
    WriteBytes("b.scd", b.Bytes);
    struct Row {
        const char* name;
        const char* before;  // the runs that made the folder: a, b replacing; m: b merging
        const char* again;   // the file run again
        WritePolicy policy;
    } rows[] = {
        {"replace", "a", "a.scd", WritePolicy::Replace},
        {"merge of the same file", "a", "a.scd", WritePolicy::Merge},
        {"merge of a file merged before", "am", "b.scd", WritePolicy::Merge},
        {"replace after runs kept for undo", "ab", "b.scd", WritePolicy::Replace},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all("1996");
        for (const char* step = row.before; *step != '\0'; ++step) {
            Run.Policy = *step == 'm' ? WritePolicy::Merge : WritePolicy::Replace;
            ASSERT_EQ(Convert(*step == 'a' ? "a.scd" : "b.scd").Result, RunResult::Converted);
        }
        // Anything written now would move a modification time on.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto before = Traces("1996");
        const bool undoable = Run.CanUndo("1996");
        Run.Policy = row.policy;
        RunOutcome again = Convert(row.again);
        EXPECT_EQ(again.Result, RunResult::Converted);
        EXPECT_EQ(again.Created + again.Replaced + again.Merged, 0);
        EXPECT_EQ(Traces("1996"), before);
        EXPECT_EQ(Run.CanUndo("1996"), undoable);
    }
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

        // Taking a run back waits for the folder as a run does, and stops the same way.
        Child undo = Start({"--undo", "-C", "out"}, "u.err");
        ASSERT_TRUE(undo.WaitForErr("waiting"));
        kill(undo.Pid, SIGTERM);
        EXPECT_EQ(undo.Wait(), 143) << undo.Err();

        held.Release();
        EXPECT_EQ(first.Wait(), 0) << first.Err();
        EXPECT_EQ(second.Wait(), 0) << second.Err();
    }
    Files after = Snapshot("out/1996");
    EXPECT_TRUE(after == a.Complete || after == b.Complete) << "a mix of both runs";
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

// A run killed at any point of its commit leaves a journal that the next run - or
// scdconv --recover - plays back before anything else: the folder then holds its state from
// before the killed run, every day file whole.
TEST_F(ExistingDayFilesTest, AKillDuringTheCommitIsTakenBackByTheNextRun) {
    const Schedule file = MakeSchedule("new", 6, 3);
    const Schedule other = MakeSchedule("old", 4, 2);
    WriteBytes("new.scd", file.Bytes);
    struct Row {
        const char* step;
        size_t index;
    } rows[] = {{"flush", 0}, {"commit", 0}, {"commit", 2}, {"commit", 5}, {"flush", 1}};
    for (const Row& row : rows) {
        for (bool byTool : {false, true}) {
            std::string shown = std::string(row.step) + " " + std::to_string(row.index) +
                                (byTool ? ", scdconv --recover" : ", the next run");
            Prepare(FolderState::OtherFileBefore, file, other);
            Files before = Snapshot("1996");
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                TFolderTransaction::FaultForTesting = [&](std::string_view step, size_t index) {
                    if (step == row.step && index == row.index) _exit(9);  // as a kill would
                };
                Convert("new.scd");
                _exit(0);
            }
            int status = 0;
            waitpid(child, &status, 0);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << shown;
            bool journalLeft = false;
            for (const auto& entry : fs::directory_iterator(fs::path("1996") / RunRecordsFolder))
                journalLeft |= !fs::exists(entry.path() / "committed");
            EXPECT_TRUE(journalLeft) << shown;

            if (byTool) {
                CliResult recover = RunTool("cli/scdconv", {"--recover"});
                EXPECT_EQ(recover.Exit, 0) << shown << ": " << recover.Out;
                EXPECT_NE(recover.Out.find("put back"), std::string::npos) << recover.Out;
                EXPECT_EQ(Snapshot("1996"), before) << shown;
                for (const auto& entry : fs::directory_iterator("1996"))
                    EXPECT_FALSE(TDayFolder::IsTemporaryName(entry.path().filename().string()))
                        << shown << ": " << entry.path();
                continue;
            }
            // The next run recovers first, then does its own work on the old state.
            Run.Policy = WritePolicy::Merge;
            RunOutcome next = Convert("new.scd");
            Run.Policy = WritePolicy::Replace;
            EXPECT_EQ(next.Result, RunResult::Converted) << shown;
            EXPECT_GT(next.Recovered, 0) << shown;
            EXPECT_EQ(next.Merged, 4) << shown;  // merged into the old files, not the new ones
            Files expected = before;
            for (const auto& [name, content] : file.Complete) expected[name] += content;
            EXPECT_EQ(Snapshot("1996"), expected) << shown;
            EXPECT_TRUE(Run.Undo("1996").Done);
            EXPECT_EQ(Snapshot("1996"), before) << shown << ", undone";
        }
    }
}

// The terminal tells what the window tells, in the right English number; --undo and --merge.
TEST_F(ExistingDayFilesTest, ScdconvSaysWhatARunDidAndTakesItBack) {
    WriteBytes("one.scd", "1/1/1996\tone\r\n1/1/1997\tnext year 1996\r\n1/2/1996 no tab\r\n");
    WriteBytes("two.scd", "1/1/1996\tone\r\n1/1/1996\ttwo\r\n");
    CliResult first = RunTool("cli/scdconv", {"-C", "out", "one.scd"});
    EXPECT_EQ(first.Exit, 0);
    std::string folder = (fs::current_path() / "out" / "1996").string();
    EXPECT_EQ(first.Out,
              "The conversion has finished\n2 records converted\n2 day files created\n"
              "folder: " +
                  folder +
                  "\n1 line of another year skipped\n"
                  "1 line without a TAB (its text is not converted)\n"
                  "other years in the file (records): 1997 (1)\n");
    CliResult merged = RunTool("cli/scdconv", {"-C", "out", "--merge", "two.scd"});
    EXPECT_EQ(merged.Exit, 0);
    EXPECT_NE(merged.Out.find("1 day file given more lines\n"), std::string::npos) << merged.Out;
    EXPECT_EQ(ReadBytes("out/1996/SCD19960101.dat"), "one\r\ntwo\r\n");

    CliResult undo = RunTool("cli/scdconv", {"--undo", "-C", "out"});
    EXPECT_EQ(undo.Exit, 0) << undo.Out;
    EXPECT_EQ(ReadBytes("out/1996/SCD19960101.dat"), "one\r\n");
    EXPECT_EQ(RunTool("cli/scdconv", {"--undo", "-C", "out"}).Exit, 0);
    EXPECT_FALSE(fs::exists("out/1996/SCD19960101.dat"));
    CliResult none = RunTool("cli/scdconv", {"--undo", "-C", "out"}, true);
    EXPECT_EQ(none.Exit, 1);
    EXPECT_NE(none.Out.find("no conversion to take back"), std::string::npos) << none.Out;
    EXPECT_EQ(RunTool("cli/scdconv", {"--undo", "one.scd"}, true).Exit, 2);
}

// A replaced day file keeps its owner and group where the run may set them (a run as root, as
// under sudo); a run that may not still replaces it, keeping the mode.
TEST_F(ExistingDayFilesTest, AReplacedDayFileKeepsItsOwner) {
    if (geteuid() != 0) GTEST_SKIP() << "only a run as root may give a file to another owner";
    fs::create_directory("1996");
    WriteBytes("1996/SCD19960101.dat", "old\r\n");
    ASSERT_EQ(chown("1996/SCD19960101.dat", 4321, 8765), 0);
    ASSERT_EQ(chmod("1996/SCD19960101.dat", 0640), 0);
    WriteBytes("new.scd", "1/1/1996\tnew\r\n");
    ASSERT_EQ(Convert("new.scd").Replaced, 1);
    struct stat st;
    ASSERT_EQ(stat("1996/SCD19960101.dat", &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 8765u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(ReadBytes("1996/SCD19960101.dat"), "new\r\n");
    // Undo gives back the very file, owner and all.
    EXPECT_TRUE(Run.Undo("1996").Done);
    EXPECT_EQ(ReadBytes("1996/SCD19960101.dat"), "old\r\n");
}
