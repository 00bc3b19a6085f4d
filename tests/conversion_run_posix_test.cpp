// The conversion through the tools on POSIX: scdconv and sjgrep run through the shell (output
// redirected, /dev/full, signals, standard input as /dev/stdin), the quota error only POSIX has,
// and the system's own Japanese texts in a locale the test builds. Part of conversion_run_test on
// Linux (tests/CMakeLists.txt); the Windows tools are compared with these by
// tests/windows_tools_test.sh.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <filesystem>
#include <map>

#include "conversion/ConversionRun.h"
#include "conversion/ErrorReasons.h"
#include "conversion/RunMessages.h"
#include "tests/CliRunner.h"
#include "tests/ConversionRunTestSupport.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

// A quota that runs out is said as a full disk, in Japanese like every other reason.
TEST(RunMessagesTest, TheQuotaMessagesAreJapaneseToo) {
    for (const std::string& message : ErrorMessages(EDQUOT)) ExpectJapaneseLines(message);
}

// A nearly UTF-8 stream through standard input is refused, naming the line, as the file is.
TEST_F(ConversionRunTest, NearlyUtf8StreamsAreRefusedNamingTheLine) {
    WriteBytes("in.scd", NearlyUtf8Schedule());
    CliResult stream =
        RunCommand("cat in.scd | " + ToolCommand("cli/scdconv", {"/dev/stdin"}) + " 2>&1");
    EXPECT_EQ(stream.Exit, 2);
    EXPECT_NE(stream.Out.find("(line 7 has bytes that are not valid UTF-8)"), std::string::npos)
        << stream.Out;
    EXPECT_FALSE(fs::exists("1996"));
}

// One input, one outcome: the same bytes as a file and through a pipe end the same way, the
// UTF-8 text on a line without the year included.
TEST_F(ConversionRunTest, AFileAndAPipeOfTheSameBytesEndAlike) {
    struct Case {
        const char* name;
        std::string bytes;
        int exit;
    } cases[] = {
        {"UTF-8 on a year line", "3/15/1996\t\xE4\xBC\x9A\r\n", 2},
        {"UTF-8 only on other lines",
         "3/15/1996\tmeeting\r\n\xE4\xBC\x9A\xE8\xAD\xB0\r\n1/1/1997\t\xE4\xBC\x9A\r\n", 2},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "3/15/1996\tx\r\n",
         2},
        {"nearly UTF-8", NearlyUtf8Schedule(), 2},
        {"CP932", Sj("3/15/1996\t会議\r\nメモ\r\n"), 0},
    };
    for (const Case& c : cases) {
        WriteBytes("in.scd", c.bytes);
        for (const char* args : {"", "--check "}) {
            fs::remove_all("1996");
            CliResult file =
                RunCommand(ToolCommand("cli/scdconv", {}) + " " + args + "in.scd 2>&1");
            fs::remove_all("1996");
            CliResult pipe = RunCommand("cat in.scd | " + ToolCommand("cli/scdconv", {}) + " " +
                                        args + "/dev/stdin 2>&1");
            EXPECT_EQ(file.Exit, c.exit) << c.name << args << file.Out;
            EXPECT_EQ(pipe.Exit, file.Exit) << c.name << args;
            std::string piped = pipe.Out;
            for (size_t at; (at = piped.find("/dev/stdin")) != std::string::npos;)
                piped.replace(at, 10, (Dir / "in.scd").string());
            EXPECT_EQ(piped, file.Out) << c.name << args;
        }
    }
}

TEST_F(ConversionRunTest, ScdconvConvertsFromTheTerminal) {
    WriteBytes("old.scd", Sj("3/15/1996\t会議\r\n1/1/1997\t元旦\r\n"));
    CliResult r =
        RunTool("cli/scdconv", {"-C", "new/out", "old.scd"});  // FILE relative to the start
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(
        r.Out,
        "The conversion has finished\n1 record converted\n1 day file created\nfolder: " +
            (Dir / "new" / "out" / "1996").string() +
            "\n1 line of another year skipped\nother years in the file (records): 1997 (1)\n");
    EXPECT_EQ(ReadBytes("new/out/1996/SCD19960315.dat"), Sj("会議\r\n"));

    CliResult y = RunTool("cli/scdconv", {"--year", "1997", "old.scd"});
    EXPECT_EQ(y.Exit, 0);
    EXPECT_EQ(ReadBytes("1997/SCD19970101.dat"), Sj("元旦\r\n"));

    CliResult none = RunTool("cli/scdconv", {"--year", "2001", "old.scd"});
    EXPECT_EQ(none.Exit, 1);
    EXPECT_EQ(none.Out,
              "There is no data of the year 2001!\n"
              "other years in the file (records): 1996 (1), 1997 (1)\n");

    CliResult missing = RunTool("cli/scdconv", {"missing.scd"}, true);
    EXPECT_EQ(missing.Exit, 2);
    EXPECT_NE(missing.Out.find("missing.scd"), std::string::npos);
    EXPECT_NE(missing.Out.find("(the file or folder does not exist)"), std::string::npos);

    CliResult check = RunTool("cli/scdconv", {"--check", "-C", "elsewhere", "old.scd"});
    EXPECT_EQ(check.Exit, 0);
    // 1/1/1997 does not hold 1996, and is counted all the same.
    EXPECT_EQ(check.Out,
              "1996: records to convert: 1, day files: 1, lines of other years: 1\n"
              "other years in the file (records): 1997 (1)\n");
    EXPECT_FALSE(fs::exists("elsewhere"));

    WriteBytes("bad.scd", "1/1/1996\ta\n2/30/1996\tb\nx 1996\n");
    CliResult bad = RunTool("cli/scdconv", {"--check", "bad.scd"});
    EXPECT_EQ(bad.Exit, 2);
    EXPECT_EQ(bad.Out,
              "line 2: there is no day 2/30/1996: \"2/30/1996<TAB>b\"\n"
              "line 3: the date is not \"month/day\" in numbers: \"x 1996\"\n"
              "1996: records to convert: 1, day files: 1, lines of other years: 0\n");
    EXPECT_EQ(RunTool("cli/scdconv", {"--check", "--year", "2001", "old.scd"}).Exit, 1);
    WriteBytes("utf8.scd", "3/15/1996\t\xE4\xBC\x9A\n");
    CliResult utf8 = RunTool("cli/scdconv", {"--check", "utf8.scd"});
    EXPECT_EQ(utf8.Exit, 2);
    EXPECT_EQ(utf8.Out, "");  // the refusal goes to stderr, with no figures
    EXPECT_FALSE(fs::exists("2001"));

    CliResult help = RunTool("cli/scdconv", {"--help"});
    EXPECT_EQ(help.Exit, 0);
    EXPECT_EQ(help.Out.rfind("usage: scdconv", 0), 0u);
    CliResult version = RunTool("cli/scdconv", {"--version"});
    EXPECT_EQ(version.Exit, 0);
    EXPECT_EQ(version.Out.rfind("scdconv ", 0), 0u);
}

TEST_F(ConversionRunTest, ScdconvUsageErrors) {
    WriteBytes("old.scd", "3/15/1996\tx\n");
    std::vector<std::vector<std::string>> rows = {
        {"--year", "1899", "old.scd"},
        {"--year", "2101", "old.scd"},
        {"--year", "abc", "old.scd"},
        {"--year", "", "old.scd"},
        {"--year", " 1996", "old.scd"},
        {"--year", "+1996", "old.scd"},
        {"--year", "$7CC", "old.scd"},
        {"--year", "１９９６", "old.scd"},
        {"--year", std::string(100000, ' ') + "1996", "old.scd"},
        {"-C", "", "old.scd"},
        {"--bogus", "old.scd"},
        {"--year"},
        {"old.scd", "other.scd"},
        {},
    };
    for (const auto& args : rows) {
        CliResult r = RunTool("cli/scdconv", args, true);
        std::string shown = args.empty() ? "" : args[0] + " " + args.back().substr(0, 20);
        EXPECT_EQ(r.Exit, 2) << shown;
        EXPECT_NE(r.Out.find("usage: scdconv"), std::string::npos) << shown;
    }
    EXPECT_FALSE(fs::exists("1996"));
}

TEST_F(ConversionRunTest, ScdconvFailedOutputIsAnError) {
    WriteBytes("old.scd", "3/15/1996\tx\n");
    std::string scdconv = ShellQuote(std::string(SJ_BINARY_DIR) + "/cli/scdconv");
    for (const char* args : {" old.scd", " --check old.scd", " --help", " --version"}) {
        int status = std::system((scdconv + args + " >/dev/full 2>/dev/null").c_str());
        EXPECT_EQ(WEXITSTATUS(status), 2) << args;
    }
    int status = std::system((scdconv + " missing.scd 2>/dev/full").c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

// scdconv stopped by a signal in the middle of a long search: the exit status says which, the
// message says that no day file was changed, and none was.
TEST_F(ConversionRunTest, ScdconvStopsAtASignal) {
    std::string bytes;
    for (int i = 0; bytes.size() < 30'000'000; ++i) {
        int day = i % 28 + 1;
        std::string text = Sj("予定") + std::to_string(i);
        bytes += "2/" + std::to_string(day) + "/1996\t" + text + "\r\n";
    }
    WriteBytes("long.scd", bytes);
    std::string scdconv = std::string(SJ_BINARY_DIR) + "/cli/scdconv";
    for (int signal : {SIGINT, SIGTERM}) {
        fs::remove_all("1996");
        pid_t child = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC,
                                         0666);
        char* argv[] = {scdconv.data(), const_cast<char*>("long.scd"), nullptr};
        ASSERT_EQ(posix_spawn(&child, scdconv.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Wait until it has read a few megabytes of the file, then stop it.
        std::string io = "/proc/" + std::to_string(child) + "/io";
        for (int polls = 0; polls < 1'000'000; ++polls) {
            std::string text = ReadBytes(io);
            size_t at = text.find("rchar: ");
            if (at != std::string::npos && std::stoull(text.substr(at + 7)) > 3'000'000) break;
        }
        kill(child, signal);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << signal;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        std::string err = ReadBytes("err.txt");
        EXPECT_NE(err.find("The conversion was stopped.\nNo day file has been changed."),
                  std::string::npos)
            << err;
        EXPECT_FALSE(fs::exists("1996"));
    }
}

TEST_F(ConversionRunTest, SjgrepPrintsLinesAndStatuses) {
    WriteBytes("a.scd", Sj("3/15/1996\t会議\r\nnothing\r\n１９９６年\r\n"));
    WriteBytes("b.scd", "1996\n");
    CliResult one = RunTool("cli/sjgrep", {"1996", "a.scd"});
    EXPECT_EQ(one.Exit, 0);
    EXPECT_EQ(one.Out, "1:3/15/1996\t会議\n");

    CliResult fuzzy = RunTool("cli/sjgrep", {"--fuzzy", "1996", "a.scd", "b.scd"});
    EXPECT_EQ(fuzzy.Out, "a.scd:1:3/15/1996\t会議\na.scd:3:１９９６年\nb.scd:1:1996\n");

    CliResult raw = RunTool("cli/sjgrep", {"--bytes", "--", Sj("会"), "a.scd"});
    EXPECT_EQ(raw.Out, "1:" + Sj("3/15/1996\t会議") + "\n");

    EXPECT_EQ(RunTool("cli/sjgrep", {"2001", "a.scd"}).Exit, 1);

    CliResult missing = RunTool("cli/sjgrep", {"1996", "missing.scd", "b.scd"}, true);
    EXPECT_EQ(missing.Exit, 2);
    EXPECT_NE(missing.Out.find("sjgrep: missing.scd: No such file or directory\n"),
              std::string::npos);
    EXPECT_NE(missing.Out.find("b.scd:1:1996\n"),
              std::string::npos);  // the other files are still searched

    CliResult bad = RunTool("cli/sjgrep", {"19(6", "a.scd"}, true);
    EXPECT_EQ(bad.Exit, 2);
    EXPECT_EQ(bad.Out,
              "sjgrep: pattern error: A right (closing) parenthesis is needed (character 5 of the "
              "pattern)\n"
              "  19(6\n      ^\n");
    EXPECT_EQ(RunTool("cli/sjgrep", {}).Exit, 2);  // no PATTERN (no FILE reads standard input)
}

// The window runs under the user's locale. Under a Japanese UTF-8 one the common reasons are
// ours, any other is the system's Japanese text converted to CP932 - never UTF-8 bytes pasted
// into a CP932 message.
TEST_F(ConversionRunTest, ReasonsInAJapaneseLocale) {
    std::string locales = (Dir / "locales").string();
    fs::create_directory(locales);
    std::string make = "localedef -i ja_JP -f UTF-8 " + locales + "/ja_JP.UTF-8 >/dev/null 2>&1";
    setenv("LOCPATH", locales.c_str(), 1);
    if (std::system(make.c_str()) != 0 || setlocale(LC_ALL, "ja_JP.UTF-8") == nullptr) {
        unsetenv("LOCPATH");
        GTEST_SKIP() << "no Japanese locale can be made here: the locale test is skipped";
    }
    std::string systemText = std::strerror(EXDEV);
    std::string enoent = runmsg::Reason(ENOENT);
    std::string exdev = runmsg::Reason(EXDEV);
    RunOutcome missing = Convert("missing.scd");
    setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");

    EXPECT_EQ(enoent, Sj("ファイルまたはフォルダーがありません"));
    EXPECT_NE(systemText, std::strerror(EXDEV)) << "the locale gave no Japanese text";
    EXPECT_EQ(Cp932ToUtf8(exdev), systemText);
    EXPECT_EQ(Cp932ToUtf8(missing.Message).find("\xEF\xBF\xBD"), std::string::npos);
    EXPECT_EQ(runmsg::Reason(EXDEV), "Invalid cross-device link");  // the C locale's text
}
