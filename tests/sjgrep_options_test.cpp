// sjgrep's options through the built tool: what each prints and its exit status, alone and in
// the combinations that matter, with files, a missing file and standard input; and -v checked
// against the plain search on a file of many blocks.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>

#include "cli/SjgrepOptions.h"
#include "platform/Version.h"
#include "tests/CliRunner.h"
#include "tests/TestSupport.h"

namespace {

// Runs the built sjgrep in the current directory, stdout and stderr together; with input, the
// bytes arrive through a pipe on standard input, otherwise standard input is empty.
CliResult Sjgrep(const std::vector<std::string>& args,
                 const std::optional<std::string>& input = std::nullopt) {
    std::string command = ToolCommand("cli/sjgrep", args);
    if (input) {
        WriteBytes("stdin.txt", *input);
        command = "cat stdin.txt | " + command;
    } else {
        command += " </dev/null";
    }
    return RunCommand(command + " 2>&1");
}

struct OptionCase {
    const char* Name;
    std::vector<std::string> Args;
    std::optional<std::string> Input;  // standard input, through a pipe
    std::string Out;                   // stdout and stderr, UTF-8
    int Exit;
};

const std::string Meeting = "3/15/1996\t会議";
const std::string Missing = "sjgrep: missing.scd: No such file or directory\n";

class SjgrepOptionsTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        WriteBytes("a.scd", Sj(Meeting + "\r\nnothing\r\n１９９６年\r\n"));
        WriteBytes("b.scd", "1996\n");
        WriteBytes("c.scd", "none\n");
        WriteBytes("empty.scd", "");
        // CR, CR LF and LF end lines, a NUL reads as a blank, the last line has no line end.
        WriteBytes("ends.scd", std::string("x\ry\r\nz\0w\nlast x", 15));
    }
};

TEST_F(SjgrepOptionsTest, OptionsAndCombinations) {
    const std::vector<OptionCase> cases = {
        // The default output stays as it was.
        {"plain", {"1996", "a.scd"}, {}, "1:" + Meeting + "\n", 0},
        {"plain, several files",
         {"1996", "a.scd", "b.scd", "c.scd"},
         {},
         "a.scd:1:" + Meeting + "\nb.scd:1:1996\n",
         0},
        {"no line", {"2001", "a.scd"}, {}, "", 1},
        {"options after the operands", {"1996", "a.scd", "-c"}, {}, "1\n", 0},
        {"-- before a pattern with -", {"-c", "--", "-", "a.scd"}, {}, "0\n", 1},

        // Counts.
        {"-c", {"-c", "1996", "a.scd"}, {}, "1\n", 0},
        {"-c, several files",
         {"-c", "1996", "a.scd", "b.scd", "c.scd"},
         {},
         "a.scd:1\nb.scd:1\nc.scd:0\n",
         0},
        {"-c --fuzzy", {"-c", "--fuzzy", "1996", "a.scd"}, {}, "2\n", 0},
        {"-c --bytes", {"--bytes", "-c", Sj("会"), "a.scd"}, {}, "1\n", 0},
        {"-c, no line", {"-c", "2001", "a.scd", "empty.scd"}, {}, "a.scd:0\nempty.scd:0\n", 1},
        {"-cv", {"-cv", "1996", "a.scd"}, {}, "2\n", 0},
        {"-cv --fuzzy", {"-vc", "--fuzzy", "1996", "a.scd"}, {}, "1\n", 0},
        {"-cq: quiet wins", {"-cq", "1996", "a.scd"}, {}, "", 0},

        // Inverted.
        {"-v", {"-v", "1996", "a.scd"}, {}, "2:nothing\n3:１９９６年\n", 0},
        {"-v --fuzzy", {"-v", "--fuzzy", "1996", "a.scd"}, {}, "2:nothing\n", 0},
        {"-v --bytes",
         {"-v", "--bytes", Sj("年"), "a.scd"},
         {},
         "1:" + Sj(Meeting) + "\n2:nothing\n",
         0},
        {"-v, every line matches", {"-v", "1996", "b.scd"}, {}, "", 1},
        {"-v, lines as the reader splits them", {"-av", "x", "ends.scd"}, {}, "2:y\n3:z w\n", 0},
        {"-v, empty file", {"-v", "x", "empty.scd"}, {}, "", 1},
        {"-v, several files", {"-v", "1996", "b.scd", "c.scd"}, {}, "c.scd:1:none\n", 0},

        // File names.
        {"-l", {"-l", "1996", "a.scd", "b.scd", "c.scd"}, {}, "a.scd\nb.scd\n", 0},
        {"-l, no file", {"-l", "2001", "a.scd"}, {}, "", 1},
        {"-L", {"-L", "1996", "a.scd", "c.scd", "empty.scd"}, {}, "c.scd\nempty.scd\n", 0},
        {"-L lists, but no line was selected", {"-L", "2001", "c.scd"}, {}, "c.scd\n", 1},
        {"-lv", {"-lv", "1996", "b.scd", "a.scd"}, {}, "a.scd\n", 0},
        {"-Lv", {"-Lv", "1996", "b.scd", "a.scd"}, {}, "b.scd\n", 0},
        {"-l wins over -c", {"-cl", "1996", "a.scd", "c.scd"}, {}, "a.scd\n", 0},
        {"the last of -l and -L wins", {"-lL", "1996", "a.scd", "c.scd"}, {}, "c.scd\n", 0},
        {"-l --fuzzy", {"-l", "--fuzzy", "１９９６", "b.scd", "c.scd"}, {}, "b.scd\n", 0},

        // The file name prefix.
        {"-H, one file", {"-H", "1996", "b.scd"}, {}, "b.scd:1:1996\n", 0},
        {"-h, several files",
         {"-h", "1996", "a.scd", "b.scd"},
         {},
         "1:" + Meeting + "\n1:1996\n",
         0},
        {"-cH", {"-cH", "1996", "b.scd"}, {}, "b.scd:1\n", 0},
        {"the last of -H and -h wins", {"-Hh", "1996", "b.scd", "c.scd"}, {}, "1:1996\n", 0},

        // A missing file among others: reported, the others still searched, exit 2.
        {"missing file",
         {"1996", "a.scd", "missing.scd", "b.scd"},
         {},
         "a.scd:1:" + Meeting + "\n" + Missing + "b.scd:1:1996\n",
         2},
        {"-s",
         {"-s", "1996", "a.scd", "missing.scd", "b.scd"},
         {},
         "a.scd:1:" + Meeting + "\nb.scd:1:1996\n",
         2},
        {"-c, missing file", {"-c", "1996", "missing.scd", "b.scd"}, {}, Missing + "b.scd:1\n", 2},
        {"-L, missing file", {"-L", "1996", "missing.scd", "c.scd"}, {}, Missing + "c.scd\n", 2},
        {"-v, missing file", {"-sv", "1996", "missing.scd", "c.scd"}, {}, "c.scd:1:none\n", 2},

        // Quiet: the exit status alone, and the search stops at the first selected line.
        {"-q", {"-q", "1996", "a.scd"}, {}, "", 0},
        {"-q, no line", {"-q", "2001", "a.scd"}, {}, "", 1},
        {"-q, a line after an error", {"-q", "1996", "missing.scd", "b.scd"}, {}, Missing, 0},
        {"-q stops before the next file", {"-q", "1996", "b.scd", "missing.scd"}, {}, "", 0},
        {"-qs, only an error", {"-qs", "1996", "missing.scd", "c.scd"}, {}, "", 2},
        {"-qv", {"-qv", "1996", "b.scd", "a.scd"}, {}, "", 0},

        // Standard input.
        {"no FILE", {"x"}, "x1\ny\nx2\n", "1:x1\n3:x2\n", 0},
        {"-", {"x", "-"}, "x1\ny\nx2\n", "1:x1\n3:x2\n", 0},
        {"- among files", {"x", "c.scd", "-"}, "x1\n", "(standard input):1:x1\n", 0},
        {"-v -",
         {"-v", "x", "-", "b.scd"},
         "x1\ny\r\nx2",
         "(standard input):2:y\nb.scd:1:1996\n",
         0},
        {"-c -", {"-c", "x", "-", "c.scd"}, "x1\ny\nx2\n", "(standard input):2\nc.scd:0\n", 0},
        {"-cv, no FILE", {"-cv", "x"}, "x1\ny\nx2\n", "1\n", 0},
        {"-l -", {"-l", "y", "c.scd", "-"}, "x1\ny\n", "(standard input)\n", 0},
        {"-L -", {"-L", "y", "-"}, "x1\n", "(standard input)\n", 1},
        {"-q -", {"-q", "y"}, "y\n", "", 0},
        {"empty standard input", {"-c", "x"}, "", "0\n", 1},
    };
    for (const OptionCase& c : cases) {
        CliResult r = Sjgrep(c.Args, c.Input);
        EXPECT_EQ(r.Out, c.Out) << c.Name;
        EXPECT_EQ(r.Exit, c.Exit) << c.Name;
    }
}

TEST_F(SjgrepOptionsTest, UsageHelpAndVersion) {
    EXPECT_EQ(Sjgrep({"--version"}).Out, std::string("sjgrep ") + ProgramVersion + "\n");
    CliResult help = Sjgrep({"--help"});
    EXPECT_EQ(help.Exit, 0);
    EXPECT_EQ(help.Out, SjgrepHelp());
    EXPECT_EQ(Sjgrep({"-q", "--help"}).Out, SjgrepHelp());  // answered whatever else is given

    // Option errors in grep's words, naming the option as typed.
    const std::string usage = SjgrepTryHelp;
    const std::vector<OptionCase> errors = {
        {"unknown short option in a group",
         {"-cQ", "1996", "a.scd"},
         {},
         "sjgrep: invalid option -- 'Q'\n" + usage,
         2},
        {"unknown long option",
         {"--count-all", "1996", "a.scd"},
         {},
         "sjgrep: unrecognized option '--count-all'\n" + usage,
         2},
        {"ambiguous long option",
         {"--files", "1996", "a.scd"},
         {},
         "sjgrep: option '--files' is ambiguous; possibilities: '--files-with-matches' "
         "'--files-without-match'\n" +
             usage,
         2},
        {"argument to an option without one",
         {"--count=3", "1996", "a.scd"},
         {},
         "sjgrep: option '--count' doesn't allow an argument\n" + usage,
         2},
        {"abbreviated, with an argument", {"--cou=3", "1996", "a.scd"}, {},
         "sjgrep: option '--count' doesn't allow an argument\n" + usage, 2},
        {"missing argument, short", {"1996", "-m"}, {},
         "sjgrep: option requires an argument -- 'm'\n" + usage, 2},
        {"missing argument, long", {"1996", "--regexp"}, {},
         "sjgrep: option '--regexp' requires an argument\n" + usage, 2},
        {"-m needs a number", {"-m", "x", "1996", "a.scd"}, {}, "sjgrep: invalid max count\n", 2},
        {"-A needs a number", {"-A", "-1", "1996", "a.scd"}, {},
         "sjgrep: -1: invalid context length argument\n", 2},
        {"--binary-files type", {"--binary-files=foo", "1996", "a.scd"}, {},
         "sjgrep: unknown binary-files type\n", 2},
        {"--color value", {"--color=sometimes", "1996", "a.scd"}, {},
         "sjgrep: invalid argument 'sometimes' for '--color'\n" + usage, 2},
        {"-f missing file", {"-f", "missing.txt", "a.scd"}, {},
         "sjgrep: missing.txt: No such file or directory\n", 2},
        {"no PATTERN", {"-c"}, {}, "sjgrep: no PATTERN given\n" + usage, 2},
        {"bad pattern",
         {"-c", "19(6", "a.scd"},
         {},
         "sjgrep: 右(閉じ)括弧が必要です (byte 5 of the pattern)\n",
         2},
    };
    for (const OptionCase& c : errors) {
        CliResult r = Sjgrep(c.Args);
        EXPECT_EQ(r.Out, c.Out) << c.Name;
        EXPECT_EQ(r.Exit, c.Exit) << c.Name;
    }
}

// -v and the plain search split a file of many blocks between them: every line once, in order,
// the walker's line numbers and texts agreeing with the search's, also through a pipe.
TEST_F(SjgrepOptionsTest, InvertedIsTheComplementAcrossBlocks) {
    std::string text;
    const int lines = 40000;  // about 500 KB: lines cross the reader's block boundaries
    for (int i = 1; i <= lines; ++i) {
        text += "line " + std::to_string(i) + (i % 7 == 0 ? " 予定" : " free");
        text += i % 3 == 0 ? "\r\n" : (i % 3 == 1 ? "\n" : "\r");
    }
    WriteBytes("big.scd", Sj(text));

    auto numbers = [](const std::string& out, std::set<int>& seen) {
        std::istringstream in(out);
        std::string line;
        int previous = 0;
        while (std::getline(in, line)) {
            int number = std::stoi(line.substr(0, line.find(':')));
            EXPECT_GT(number, previous);
            previous = number;
            EXPECT_EQ(line.substr(line.find(':') + 1),
                      "line " + std::to_string(number) + (number % 7 == 0 ? " 予定" : " free"));
            EXPECT_TRUE(seen.insert(number).second) << number;
        }
    };
    for (bool throughPipe : {false, true}) {
        std::optional<std::string> input;
        std::string file = "big.scd";
        if (throughPipe) {
            input = Sj(text);
            file = "-";
        }
        std::set<int> seen;
        numbers(Sjgrep({"予定", file}, input).Out, seen);
        numbers(Sjgrep({"-v", "予定", file}, input).Out, seen);
        EXPECT_EQ(seen.size(), static_cast<size_t>(lines)) << throughPipe;
        EXPECT_EQ(Sjgrep({"-vc", "予定", file}, input).Out,
                  std::to_string(lines - lines / 7) + "\n");
    }
}

}  // namespace
