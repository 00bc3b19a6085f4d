// The tools on large and hostile input, one row per case: huge and deeply nested patterns,
// patterns whose automaton explodes, running out of memory, every kind of input stream, and a
// standard output that cannot be written. Each row checks that the tool does not crash, ends
// within a generous bound (only a runaway is caught; the figures are bench/compile_pattern's)
// and exits with the status and message it should. Big inputs are made here, not stored.
//
// The largest patterns and a nesting depth of 100,000 exceed what one command-line argument
// can hold (128 KiB); regex_limits_test takes them through the library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Cp932.h"
#include "tests/BigPatterns.h"
#include "tests/TestSupport.h"

namespace {

constexpr double RunawaySeconds = 120;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer reserves far more address space than any limit a test could set.
constexpr bool AddressSpaceCanBeLimited = false;
#else
constexpr bool AddressSpaceCanBeLimited = true;
#endif

// A schedule file of the given number of lines, a third of them of the year 1996.
std::string Schedule(int lines) {
    std::string s;
    for (int i = 0; i < lines; ++i) {
        s += std::to_string(i % 12 + 1) + "/" + std::to_string(i % 28 + 1) + "/" +
             std::to_string(1995 + i % 3) + "\t" + Sj("会議 ") + std::to_string(i) + "\r\n";
    }
    return s;
}

struct Outcome {
    int Exit = -1;  // the exit status, or minus the signal that ended the tool
    std::string Out, Err;
    double Seconds = 0;
};

struct RunOptions {
    std::optional<std::string> Input;  // fed through a pipe; otherwise /dev/null
    std::string Output;                // a file to write standard output to; otherwise kept
    rlim_t AddressSpace = 0;           // a limit on the tool's memory, in bytes
};

RunOptions Input(const std::string& bytes) {
    RunOptions options;
    options.Input = bytes;
    return options;
}

RunOptions Output(const std::string& file) {
    RunOptions options;
    options.Output = file;
    return options;
}

RunOptions Memory(rlim_t bytes) {
    RunOptions options;
    options.AddressSpace = bytes;
    return options;
}

// Writes bytes to a descriptor from a thread of its own in pieces, then closes it.
void Feed(std::string bytes, int fd, std::vector<std::thread>& threads) {
    threads.emplace_back([bytes = std::move(bytes), fd] {
        for (size_t done = 0; done < bytes.size();) {
            ssize_t n = write(fd, bytes.data() + done, std::min<size_t>(4000, bytes.size() - done));
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        close(fd);
    });
}

// Runs a tool built beside the tests ("cli/sjgrep") with its arguments passed as they are (no
// shell), in the current directory.
Outcome RunCli(const std::string& tool, const std::vector<std::string>& args,
               const RunOptions& options = {}) {
    const std::string path = std::string(SJ_BINARY_DIR) + "/" + tool;
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    const std::string out = options.Output.empty() ? "out.txt" : options.Output;

    int input[2] = {-1, -1};
    if (options.Input && pipe2(input, O_CLOEXEC) != 0) return {};
    auto start = std::chrono::steady_clock::now();
    pid_t child = fork();
    if (child == 0) {  // only calls that are safe between fork and exec
        int in = options.Input ? input[0] : open("/dev/null", O_RDONLY);
        int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int errFd = open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, STDIN_FILENO);
        dup2(outFd, STDOUT_FILENO);
        dup2(errFd, STDERR_FILENO);
        signal(SIGPIPE, SIG_DFL);  // the test process ignores it (below)
        if (options.AddressSpace != 0) {
            struct rlimit limit = {options.AddressSpace, options.AddressSpace};
            setrlimit(RLIMIT_AS, &limit);
        }
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    std::vector<std::thread> feeders;
    if (options.Input) {
        close(input[0]);
        Feed(*options.Input, input[1], feeders);
    }
    int status = 0;
    waitpid(child, &status, 0);
    for (std::thread& t : feeders) t.join();
    Outcome outcome;
    outcome.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.Exit = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    if (options.Output.empty()) outcome.Out = ReadBytes(out);
    outcome.Err = ReadBytes("err.txt");
    return outcome;
}

class HostileInputTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // A tool that stops reading must not take the test down with the thread feeding it.
        signal(SIGPIPE, SIG_IGN);
        WriteBytes("small.scd", Schedule(30) + "abc\n");
        WriteBytes("big.scd", Schedule(20000));  // about 600 KB: many blocks
    }
    // What sjgrep prints for the year on the big file read as a file.
    std::string YearLines() { return RunCli("cli/sjgrep", {"1996", "big.scd"}).Out; }
};

struct Row {
    const char* name;
    std::function<Outcome()> run;
    int exit;
    const char* message;  // a piece of standard error (UTF-8), or "" for nothing at all
};

void ExpectRow(const Row& row) {
    Outcome o = row.run();
    EXPECT_EQ(o.Exit, row.exit) << row.name << "\n" << o.Err;
    EXPECT_LT(o.Seconds, RunawaySeconds) << row.name;
    if (*row.message == '\0') {
        EXPECT_EQ(o.Err, "") << row.name;
    } else {
        EXPECT_NE(o.Err.find(row.message), std::string::npos) << row.name << "\n" << o.Err;
    }
}

}  // namespace

TEST_F(HostileInputTest, HugeAndDeepPatternsCompileOrAreRefusedClearly) {
    Row rows[] = {
        {"literal of 100,000 characters",
         [] {
             return RunCli("cli/sjgrep", {Letters(100000), "small.scd"});
         },
         1, ""},
        {"[ + 100,000 letters + ]",
         [] {
             return RunCli("cli/sjgrep", {"[" + Letters(100000) + "]", "small.scd"});
         },
         0, ""},
        {"a| x 65,000",
         [] {
             return RunCli("cli/sjgrep", {Repeat("a|", 65000), "small.scd"});
         },
         0, ""},
        {"sjre tree on 60,000 characters",
         [] {
             return RunCli("cli/sjre", {"tree", Letters(60000)});
         },
         0, ""},
        {"sjre tree and dfa at nesting depth 60,000",
         [] {
             std::string nested = Repeat("(", 60000) + "a" + Repeat(")", 60000);
             Outcome tree = RunCli("cli/sjre", {"tree", nested});
             return tree.Exit != 0 ? tree : RunCli("cli/sjre", {"dfa", nested});
         },
         0, ""},
        {"literal of 60,000 characters",
         [] {
             return RunCli("cli/sjgrep", {Letters(60000), "small.scd"});
         },
         1, ""},
        {"10,000 words joined by |",
         [] {
             WriteBytes("words.txt", "x\n" + Letters(3 + 4321 % 8, 4321) + "\n");
             return RunCli("cli/sjgrep", {Words(10000), "words.txt"});
         },
         0, ""},
        {"(a|b)*a(a|b) x 20",
         [] {
             return RunCli("cli/sjgrep", {"(a|b)*a" + Repeat("(a|b)", 20), "small.scd"});
         },
         1, ""},  // searched lazily: the complete DFA is too large, the search is not
        {"(a|b)*a(a|b) x 25",
         [] {
             return RunCli("cli/sjgrep", {"(a|b)*a" + Repeat("(a|b)", 25), "small.scd"});
         },
         1, ""},  // searched lazily: the complete DFA is too large, the search is not
        {"sjre dfa on (a|b)*a(a|b) x 20",  // it prints the complete DFA, so it refuses
         [] {
             return RunCli("cli/sjre", {"dfa", "(a|b)*a" + Repeat("(a|b)", 20)});
         },
         2, "sjre: the pattern crosses the limit of DFA states"},
    };
    for (const Row& row : rows) ExpectRow(row);

    // What the rows above print is right, not only their status.
    Outcome tree = RunCli("cli/sjre", {"tree", Repeat("(", 60000) + "a" + Repeat(")", 60000)});
    EXPECT_EQ(tree.Out, "top: 0061-0061\nleaves: 0061-0061\n");
    Outcome words = RunCli("cli/sjgrep", {Words(10000), "words.txt"});
    EXPECT_EQ(words.Out, "2:" + Letters(3 + 4321 % 8, 4321) + "\n");
}

TEST_F(HostileInputTest, OutOfMemoryIsAnErrorNotAnAbort) {
    if (!AddressSpaceCanBeLimited) GTEST_SKIP() << "no address space limit under AddressSanitizer";
    // /dev/zero is one line that never ends. Read as text (-a) its lines would be printed: the
    // search keeps it whole until memory runs out. (As a binary file, or counted, it would be
    // searched as it arrives, for ever, in a few blocks.)
    const rlim_t limit = rlim_t{200} << 20;
    const std::string explode = "(a|b)*a" + Repeat("(a|b)", 20);
    Row rows[] = {
        {"sjgrep on an endless line",
         [&] {
             return RunCli("cli/sjgrep", {"-a", "x", "/dev/zero"}, Memory(limit));
         },
         2, "sjgrep: out of memory"},
        {"sjre dfa of an exploding pattern in 24 MB",
         [&] {
             return RunCli("cli/sjre", {"dfa", explode}, Memory(rlim_t{24} << 20));
         },
         2, "sjre: out of memory"},
        {"scdconv on an endless line",
         [&] { return RunCli("cli/scdconv", {"/dev/zero"}, Memory(limit)); }, 2, "scdconv: "},
    };
    for (const Row& row : rows) ExpectRow(row);
}

TEST_F(HostileInputTest, EveryInputStreamIsReadToItsEnd) {
    const std::string expected = YearLines();
    const std::string big = ReadBytes("big.scd");
    ASSERT_GT(big.size(), 3 * 102400u);  // many blocks of the reader's
    Row rows[] = {
        {"cat f | sjgrep 1996 /dev/stdin",
         [&] {
             return RunCli("cli/sjgrep", {"1996", "/dev/stdin"}, Input(big));
         },
         0, ""},
        {"cat f | sjgrep 1996 -",
         [&] {
             return RunCli("cli/sjgrep", {"1996", "-"}, Input(big));
         },
         0, ""},
        {"sjgrep 1996 FIFO",
         [&] {
             mkfifo("fifo", 0600);
             std::vector<std::thread> writer;
             std::thread opener([&] { Feed(big, open("fifo", O_WRONLY), writer); });
             Outcome o = RunCli("cli/sjgrep", {"1996", "fifo"});
             int unblock = open("fifo", O_RDONLY | O_NONBLOCK);  // should the tool not open it
             opener.join();
             close(unblock);
             for (std::thread& t : writer) t.join();
             return o;
         },
         0, ""},
    };
    for (const Row& row : rows) {
        ExpectRow(row);
        EXPECT_EQ(ReadBytes("out.txt"), expected) << row.name;
    }

    // A /proc file says its size is 0; the kernel's symbol table is megabytes long.
    std::ifstream symbols("/proc/kallsyms");
    if (!symbols) GTEST_SKIP() << "/proc/kallsyms cannot be read here";
    int count = 0;
    for (std::string line; std::getline(symbols, line);) count += line.find(" T ") != line.npos;
    Outcome o = RunCli("cli/sjgrep", {"--bytes", " T ", "/proc/kallsyms"});
    EXPECT_EQ(o.Exit, count > 0 ? 0 : 1);
    EXPECT_EQ(std::count(o.Out.begin(), o.Out.end(), '\n'), count);
}

TEST_F(HostileInputTest, AnUnwritableStandardOutputIsAnError) {
    const char* full = "/dev/full";
    Row rows[] = {
        {"sjgrep 1996 f > /dev/full",
         [&] {
             return RunCli("cli/sjgrep", {"1996", "small.scd"}, Output(full));
         },
         2, "sjgrep: cannot write to standard output: No space left on device"},
        {"sjre tree a > /dev/full",
         [&] {
             return RunCli("cli/sjre", {"tree", "a"}, Output(full));
         },
         2, "sjre: cannot write to standard output: No space left on device"},
        {"scdconv f > /dev/full",
         [&] { return RunCli("cli/scdconv", {"small.scd"}, Output(full)); }, 2,
         "scdconv: cannot write to standard output: No space left on device"},
    };
    for (const Row& row : rows) ExpectRow(row);
}
