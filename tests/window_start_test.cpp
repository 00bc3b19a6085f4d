// How the window program starts: its command line (--help and --version answered before any
// window, even without a display; one FILE taken for the convert dialog) and where it finds its
// help file, beside the program or in an installed copy's data folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/Version.h"
#include "presenter/HelpFileLocation.h"
#include "presenter/WindowCommandLine.h"
#include "tests/CliRunner.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

struct Argv {
    explicit Argv(std::vector<std::string> args) : Strings(std::move(args)) {
        for (std::string& s : Strings) Pointers.push_back(s.data());
    }
    int argc() const { return static_cast<int>(Pointers.size()); }
    char** argv() { return Pointers.data(); }
    std::vector<std::string> Strings;
    std::vector<char*> Pointers;
};

TEST(WindowCommandLine, HelpAndVersionAnswerBeforeAnyWindow) {
    const std::string version = std::string("fromv075tov08 ") + ProgramVersion + "\n";
    struct Case {
        std::vector<std::string> Args;
        std::optional<std::string> Answer;  // nullopt: the window opens; "help": the help text
    };
    const std::vector<Case> cases = {
        {{"w", "--version"}, version},
        {{"w", "-platform", "offscreen", "--version", "--help"}, version},  // the first wins
        {{"w", "x.scd", "--help"}, "help"},
        {{"w"}, std::nullopt},
        {{"w", "x.scd"}, std::nullopt},
        {{"w", "--", "--help"}, std::nullopt},  // a file named --help
    };
    for (const Case& c : cases) {
        Argv args(c.Args);
        std::optional<std::string> answer = WindowInfoAnswer(args.argc(), args.argv());
        ASSERT_EQ(answer.has_value(), c.Answer.has_value()) << c.Args.back();
        if (c.Answer == "help") {
            EXPECT_EQ(answer->rfind(WindowUsage, 0), 0u);
            EXPECT_NE(answer->find("--version"), std::string::npos);
        } else if (c.Answer) {
            EXPECT_EQ(*answer, *c.Answer);
        }
    }
}

TEST(WindowCommandLine, OneFileForTheConvertDialog) {
    struct Case {
        std::vector<std::string> Args;
        std::string File;
        std::string Error;
    };
    const std::vector<Case> cases = {
        {{"w"}, "", ""},
        {{"w", "/home/u/1996.scd"}, "/home/u/1996.scd", ""},
        {{"w", "-"}, "-", ""},
        {{"w", "--", "-old.scd"}, "-old.scd", ""},
        {{"w", "-x"}, "", "unknown option \"-x\""},
        {{"w", "a.scd", "b.scd"}, "", "more than one FILE given"},
    };
    for (const Case& c : cases) {
        Argv args(c.Args);
        WindowArguments parsed = ParseWindowArguments(args.argc(), args.argv());
        if (c.Error.empty()) {
            EXPECT_EQ(parsed.File, c.File) << c.Args.back();
        }
        EXPECT_EQ(parsed.Error, c.Error) << c.Args.back();
    }
}

class HelpFileLocationTest : public TempDirTest {};

TEST_F(HelpFileLocationTest, BesideTheProgramOrInTheInstalledDataFolder) {
    fs::create_directories("prefix/bin");
    fs::create_directories("prefix/share/prog");
    const std::string program = (Dir / "prefix/bin/prog").string();
    const std::string installed = (Dir / "prefix/share/prog/prog.HLP").string();

    EXPECT_EQ(LocateHelpFileFrom("prog.HLP", program), "");
    WriteBytes(installed, "<h2>x</h2>");
    EXPECT_EQ(LocateHelpFileFrom("prog.HLP", program), installed);  // bin/../share/prog/
    WriteBytes("prefix/bin/prog.HLP", "<h2>x</h2>");
    EXPECT_EQ(LocateHelpFileFrom("prog.HLP", program), (Dir / "prefix/bin/prog.HLP").string());
    WriteBytes("prog.HLP", "<h2>x</h2>");
    EXPECT_EQ(LocateHelpFileFrom("prog.HLP", program), "prog.HLP");  // the current directory
    EXPECT_EQ(LocateHelpFileFrom(installed, program), installed);    // a full path as it is
    EXPECT_EQ(LocateHelpFileFrom("sub/prog.HLP", program), "");      // a path is not searched
    EXPECT_EQ(LocateHelpFileFrom("", program), "");
}

#ifdef SJ_WITH_GUI
// The built program answers without a display and without Qt's offscreen platform.
TEST(WindowProgram, AnswersVersionAndHelpWithoutADisplay) {
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        unsetenv(variable);
    CliResult version = RunTool("qt/fromv075tov08", {"--version"}, true);
    EXPECT_EQ(version.Out, std::string("fromv075tov08 ") + ProgramVersion + "\n");
    EXPECT_EQ(version.Exit, 0);
    CliResult help = RunTool("qt/fromv075tov08", {"some.scd", "--help"}, true);
    EXPECT_EQ(help.Out.rfind(WindowUsage, 0), 0u) << help.Out;
    EXPECT_EQ(help.Exit, 0);

    // Started without a display, it says so and ends, instead of Qt aborting.
    CliResult window = RunTool("qt/fromv075tov08", {"some.scd"}, true);
    EXPECT_EQ(window.Exit, 1);
    EXPECT_NE(window.Out.find("no display"), std::string::npos) << window.Out;
}
#endif

}  // namespace
