// sjgrep's options through the built tool: what each prints and its exit status, alone and in
// the combinations that matter, with files, a missing file and standard input; usage errors in
// grep's words; every kind of stream read once and answered as it arrives; and -v checked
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
        WriteBytes("w.scd", Sj("会議 議事\n会議室\nX会議\nab AB\nＡＢ ａｂ\n"));
        std::string numbers;
        for (int i = 1; i <= 12; ++i) numbers += std::to_string(i) + "\n";
        WriteBytes("n.scd", numbers);
        WriteBytes("bin.scd", std::string("a\0b\nc\na\n", 8));
        WriteBytes("patterns.txt", "nothing\r\n1996\n");
        WriteBytes("nopatterns.txt", "");
        // 表 is 0x95 0x5C: its second byte is a backslash.
        WriteBytes("t.scd", Sj("表.\n表示\n表a\n"));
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

// The options typed by habit, with GNU grep 3.8's meaning (checked side by side with it in a
// CP932 locale, but for -N, which it lacks).
TEST_F(SjgrepOptionsTest, HabitualOptions) {
    const std::string binary = "sjgrep: bin.scd: binary file matches\n";
    const std::vector<OptionCase> cases = {
        {"-n is the default", {"-n", "1996", "b.scd"}, {}, "1:1996\n", 0},
        {"-N", {"-N", "1996", "a.scd", "b.scd"}, {}, "a.scd:" + Meeting + "\nb.scd:1996\n", 0},
        {"the last of -n and -N wins", {"-Nn", "1996", "b.scd"}, {}, "1:1996\n", 0},
        {"-e twice",
         {"-e", "nothing", "-e", "1996", "a.scd"},
         {},
         "1:" + Meeting + "\n2:nothing\n",
         0},
        {"-e takes the place of PATTERN",
         {"-e", "1996", "b.scd", "c.scd"},
         {},
         "b.scd:1:1996\n",
         0},
        {"-e with a leading -", {"-e", "-x", "c.scd"}, {}, "", 1},
        {"-f", {"-f", "patterns.txt", "a.scd"}, {}, "1:" + Meeting + "\n2:nothing\n", 0},
        {"-f, empty file", {"-f", "nopatterns.txt", "a.scd"}, {}, "", 1},
        {"-F", {"-F", "1.9", "b.scd", "n.scd"}, {}, "", 1},
        {"-F, special characters", {"-F", "-e", "(", "-e", "96", "b.scd"}, {}, "1:1996\n", 0},
        {"-E is accepted", {"-E", "19|20", "b.scd"}, {}, "1:1996\n", 0},
        {"-i, ASCII", {"-i", "aB", "w.scd"}, {}, "4:ab AB\n", 0},
        {"-i, full width", {"-i", "ａＢ", "w.scd"}, {}, "5:ＡＢ ａｂ\n", 0},
        {"-i: a class folds too, as in grep", {"-io", "[a]b", "w.scd"}, {}, "4:ab\n4:AB\n", 0},
        {"-i keeps two-byte characters whole", {"-i", "表A", "t.scd"}, {}, "3:表a\n", 0},
        {"-F keeps two-byte characters whole", {"-F", "表.", "t.scd"}, {}, "1:表.\n", 0},
        {"-i -o", {"-io", "ab", "w.scd"}, {}, "4:ab\n4:AB\n", 0},
        {"-w: kanji are word characters", {"-w", "会議", "w.scd"}, {}, "1:会議 議事\n", 0},
        {"-w -v", {"-wv", "会議", "w.scd"}, {}, "2:会議室\n3:X会議\n4:ab AB\n5:ＡＢ ａｂ\n", 0},
        {"-w: a later bounded match", {"-wo", "議.?", "w.scd"}, {}, "1:議事\n", 0},
        {"-x", {"-x", "1|12", "n.scd"}, {}, "1:1\n12:12\n", 0},
        {"-x with -e", {"-x", "-e", "2", "-e", "1.", "n.scd"}, {}, "2:2\n10:10\n11:11\n12:12\n", 0},
        {"-o, several on a line", {"-o", "議", "w.scd"}, {}, "1:議\n1:議\n2:議\n3:議\n", 0},
        {"-o, leftmost-longest", {"-o", "1+|11", "n.scd"}, {}, "1:1\n10:1\n11:11\n12:1\n", 0},
        {"-o -v prints nothing", {"-ov", "1", "n.scd"}, {}, "", 0},
        {"-m", {"-m2", "1", "n.scd"}, {}, "1:1\n10:10\n", 0},
        {"-m 0", {"-m", "0", "1", "n.scd"}, {}, "", 1},
        {"-m -c", {"-c", "--max-count=2", "1", "n.scd"}, {}, "2\n", 0},
        {"-m -v", {"-vm2", "1", "n.scd"}, {}, "2:2\n3:3\n", 0},
        {"-m with context after", {"-m1", "-A2", "1", "n.scd"}, {}, "1:1\n2-2\n3-3\n", 0},
        {"-A", {"-A1", "-e", "^3", "-e", "^9", "n.scd"}, {}, "3:3\n4-4\n--\n9:9\n10-10\n", 0},
        {"-B", {"-B2", "^[45]$", "n.scd"}, {}, "2-2\n3-3\n4:4\n5:5\n", 0},
        {"-C, groups that touch",
         {"-C1", "^[36]$", "n.scd"},
         {},
         "2-2\n3:3\n4-4\n5-5\n6:6\n7-7\n",
         0},
        {"-C, two files",
         {"-C1", "^2$", "n.scd", "n.scd"},
         {},
         "n.scd-1-1\nn.scd:2:2\nn.scd-3-3\n--\nn.scd-1-1\nn.scd:2:2\nn.scd-3-3\n",
         0},
        {"-v with context", {"-v", "-B1", "[0-9]", "n.scd", "c.scd"}, {}, "c.scd:1:none\n", 0},
        {"-c ignores context", {"-c", "-C3", "12", "n.scd"}, {}, "1\n", 0},
        {"binary file", {"a", "bin.scd"}, {}, binary, 0},
        {"binary file, -v", {"-v", "z", "bin.scd"}, {}, binary, 0},
        {"binary file, no match", {"z", "bin.scd"}, {}, "", 1},
        {"binary file, -c counts", {"-c", "a", "bin.scd"}, {}, "2\n", 0},
        {"binary file, -l", {"-l", "a", "bin.scd"}, {}, "bin.scd\n", 0},
        {"-a", {"-a", "a", "bin.scd"}, {}, "1:a b\n3:a\n", 0},
        {"--binary-files=text", {"--binary-files=text", "c", "bin.scd"}, {}, "2:c\n", 0},
        {"-I", {"-I", "a", "bin.scd", "b.scd"}, {}, "", 1},
        {"-I -L", {"-I", "-L", "a", "bin.scd"}, {}, "bin.scd\n", 1},
        {"--binary-files=without-match",
         {"--binary-files=without-match", "-c", "a", "bin.scd"},
         {},
         "0\n",
         1},
        {"--line-buffered", {"--line-buffered", "1996", "b.scd"}, {}, "1:1996\n", 0},
        {"--color=never", {"--color=never", "1996", "b.scd"}, {}, "1:1996\n", 0},
        {"--color=auto off a terminal", {"--color", "1996", "b.scd"}, {}, "1:1996\n", 0},
    };
    for (const OptionCase& c : cases) {
        CliResult r = Sjgrep(c.Args, c.Input);
        EXPECT_EQ(r.Out, c.Out) << c.Name;
        EXPECT_EQ(r.Exit, c.Exit) << c.Name;
    }
}

// --color=always: grep's default colours and sequences; GREP_COLORS changes them.
TEST_F(SjgrepOptionsTest, Colours) {
    auto sgr = [](const std::string& code, const std::string& text) {
        return "\x1b[" + code + "m\x1b[K" + text + "\x1b[m\x1b[K";
    };
    const std::string sep = sgr("36", ":");
    EXPECT_EQ(Sjgrep({"--color=always", "-H", "会", "a.scd"}).Out,
              sgr("35", "a.scd") + sep + sgr("32", "1") + sep + "3/15/1996\t" + sgr("01;31", "会") +
                  "議\n");
    EXPECT_EQ(Sjgrep({"--colour=always", "-o", "-A1", "^(1|5)$", "n.scd"}).Out,
              sgr("32", "1") + sep + sgr("01;31", "1") + "\n" + sgr("36", "--") + "\n" +
                  sgr("32", "5") + sep + sgr("01;31", "5") + "\n");
    std::string command = "GREP_COLORS='ms=4:ln=33:se=1' " +
                          ToolCommand("cli/sjgrep", {"--color=always", "-B1", "^2", "n.scd"});
    EXPECT_EQ(RunCommand(command).Out, sgr("33", "1") + sgr("1", "-") + "1\n" + sgr("33", "2") +
                                           sgr("1", ":") + sgr("4", "2") + "\n");

    // --color alone: on a terminal (script gives one; it ends lines with CR LF), unless NO_COLOR.
    const std::string onTerminal =
        "script -qec " + ShellQuote(ToolCommand("cli/sjgrep", {"--color", "1996", "b.scd"})) +
        " /dev/null";
    EXPECT_EQ(RunCommand(onTerminal).Out, sgr("32", "1") + sep + sgr("01;31", "1996") + "\r\n");
    EXPECT_EQ(RunCommand("NO_COLOR=1 " + onTerminal).Out, "1:1996\r\n");
}

// -o, colour and -w show and check the same match that selected the line, also where a lead
// byte takes the line end as its second byte: the match then starts with that lead (before the
// line) or reads on past the line, and what lies inside the line is shown.
TEST_F(SjgrepOptionsTest, ShownMatchesAgreeWithTheSelectedLines) {
    const std::string red = "\x1b[01;31m\x1b[K", off = "\x1b[m\x1b[K";
    struct Case {
        std::string Input, Pattern;
        std::vector<std::string> Options;
        std::string Out;
    } cases[] = {
        {"x\x82\nb\n", ".b", {"-n"}, "2:b\n"},
        {"x\x82\nb\n", ".b", {"-n", "-o"}, "2:b\n"},
        {"x\x82\nb\n", ".b", {"-n", "-w"}, "2:b\n"},
        {"x\x82\nb\n",
         ".b",
         {"-n", "--color=always"},
         "\x1b[32m\x1b[K2" + off + "\x1b[36m\x1b[K:" + off + red + "b" + off + "\n"},
        {"x\x82\r\nb\n", ".b", {"-n", "-o"}, "2:b\n"},
        {"a\x82\nb\n", "a.b", {"-n"}, "1:a\x82\n"},
        {"a\x82\nb\n", "a.b", {"-n", "-o"}, "1:a\x82\n"},
        {"a\x82\nb\n", "a.b", {"-n", "-w"}, "1:a\x82\n"},
        {"ab\n\nc\n", "b\\n$", {"-n", "-o"}, "1:b\n"},
        {"two\nt\n",
         "^t",
         {"-n", "-w"},
         "2:t\n"},  // the next line's first attempt is not this one's
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--bytes", "--color=never"};
        args.insert(args.end(), c.Options.begin(), c.Options.end());
        args.push_back(c.Pattern);
        EXPECT_EQ(Sjgrep(args, c.Input).Out, c.Out) << c.Pattern << " " << c.Options.back();
    }
}

// Every kind of stream reads as the file does: one pass, nothing copied, every mode.
TEST_F(SjgrepOptionsTest, StreamsReadAsTheFile) {
    std::string text;
    for (int i = 1; i <= 30000; ++i)
        text += (i % 5 == 0 ? "予定 " : "line ") + std::to_string(i) + "\n";
    WriteBytes("big.scd", Sj(text));
    const std::string sjgrep = ShellQuote(std::string(SJ_BINARY_DIR) + "/cli/sjgrep");
    const std::vector<std::string> modes = {"-v 予定",      "-c 予定",        "-vc 予定",
                                            "-q 予定",      "-vq 予定",       "-o 予定",
                                            "-A1 -m3 予定", "-n -B2 -v [0-8]"};
    for (const std::string& mode : modes) {
        const std::string run = sjgrep + " " + mode + " ";
        const CliResult file = RunCommand(run + "big.scd");
        const std::vector<std::string> streams = {
            "cat big.scd | " + run,
            "cat big.scd | " + run + "/dev/stdin",
            run + "<(cat big.scd)",
            "rm -f fifo; mkfifo fifo; (cat big.scd >fifo &); " + run + "fifo",
        };
        for (const std::string& stream : streams) {
            CliResult r = RunCommand("timeout 20 bash -c " + ShellQuote(stream));
            EXPECT_EQ(r.Out, file.Out) << stream;
            EXPECT_EQ(r.Exit, file.Exit) << stream;
        }
    }
    // -l names the stream as given.
    EXPECT_EQ(RunCommand("cat big.scd | " + sjgrep + " -l 予定 /dev/stdin").Out, "/dev/stdin\n");
}

// -q stops at the first selected line, on an input without end; -v prints a line as soon as it
// has been read: the writer waits for that line before it writes the next and ends.
TEST_F(SjgrepOptionsTest, StreamsAreAnsweredAsTheyArrive) {
    const std::string sjgrep = ShellQuote(std::string(SJ_BINARY_DIR) + "/cli/sjgrep");
    CliResult endless =
        RunCommand("timeout 20 bash -c " + ShellQuote("yes | " + sjgrep + " -vq n"));
    EXPECT_EQ(endless.Exit, 0);
    const std::string relay =
        "rm -f back; mkfifo back; "
        "(echo a; read got <back; echo b) | " +
        sjgrep + " -v x | (read first; echo \"$first\" >back; echo \"$first\"; cat)";
    CliResult slow = RunCommand("timeout 20 bash -c " + ShellQuote(relay));
    EXPECT_EQ(slow.Out, "1:a\n2:b\n");
    EXPECT_EQ(slow.Exit, 0);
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
        {"abbreviated, with an argument",
         {"--cou=3", "1996", "a.scd"},
         {},
         "sjgrep: option '--count' doesn't allow an argument\n" + usage,
         2},
        {"missing argument, short",
         {"1996", "-m"},
         {},
         "sjgrep: option requires an argument -- 'm'\n" + usage,
         2},
        {"missing argument, long",
         {"1996", "--regexp"},
         {},
         "sjgrep: option '--regexp' requires an argument\n" + usage,
         2},
        {"-m needs a number", {"-m", "x", "1996", "a.scd"}, {}, "sjgrep: invalid max count\n", 2},
        {"-A needs a number",
         {"-A", "-1", "1996", "a.scd"},
         {},
         "sjgrep: -1: invalid context length argument\n",
         2},
        {"--binary-files type",
         {"--binary-files=foo", "1996", "a.scd"},
         {},
         "sjgrep: unknown binary-files type\n",
         2},
        {"--color value",
         {"--color=sometimes", "1996", "a.scd"},
         {},
         "sjgrep: invalid argument 'sometimes' for '--color'\n" + usage,
         2},
        {"-f missing file",
         {"-f", "missing.txt", "a.scd"},
         {},
         "sjgrep: missing.txt: No such file or directory\n",
         2},
        {"no PATTERN", {"-c"}, {}, "sjgrep: no PATTERN given\n" + usage, 2},
        {"bad pattern",
         {"-c", "19(6", "a.scd"},
         {},
         "sjgrep: pattern error: A right (closing) parenthesis is needed (character 5 of the "
         "pattern)\n"
         "  19(6\n      ^\n",
         2},
    };
    for (const OptionCase& c : errors) {
        CliResult r = Sjgrep(c.Args);
        EXPECT_EQ(r.Out, c.Out) << c.Name;
        EXPECT_EQ(r.Exit, c.Exit) << c.Name;
    }
}

// -v and the plain search split a file of many blocks between them: every line once, in order,
// with the numbers and texts the file gives them, also through a pipe.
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

// Patterns reach the engine as typed: the yen sign is a character, a -f file is read in its own
// encoding and its errors name the file and the line, grep's syntaxes are chosen by -E and -G,
// and a construct of grep's syntax in the own one earns one warning line.
TEST_F(SjgrepOptionsTest, PatternsAsTyped) {
    // CP932's 0x5C is the yen sign (printed as the backslash of Unicode, as glibc maps it).
    WriteBytes("yen.scd", "\\500\nx\\y\n500\n");
    WriteBytes("bom.txt",
               "\xEF\xBB\xBF"
               "1996\n");
    WriteBytes("cp932.txt", Sj("会議\n"));
    WriteBytes("utf16.txt", std::string("\xFF\xFE"
                                        "1\0"
                                        "9\0"
                                        "9\0"
                                        "6\0"
                                        "\n\0",
                                        12));
    WriteBytes("utf16be.txt", std::string("\xFE\xFF\x4F\x1A\x8B\x70", 6));  // 会議
    WriteBytes("bad.txt", "1996\n(x\n");
    WriteBytes("yenpat.txt", "¥5\n");
    WriteBytes("yen8.txt", "価格 ¥500\nx\n");
    const std::vector<OptionCase> cases = {
        {"¥ is the character", {"¥500", "yen.scd"}, {}, "1:\\500\n", 0},
        {"¥ alone", {"-c", "¥", "yen.scd"}, {}, "2\n", 0},
        {"¥ in a class", {"x[¥]y", "yen.scd"}, {}, "2:x\\y\n", 0},
        {"¥ with -F", {"-F", "x¥", "yen.scd"}, {}, "2:x\\y\n", 0},
        {"¥ in a UTF-8 -f file", {"-f", "yenpat.txt", "yen.scd"}, {}, "1:\\500\n", 0},
        {"¥ in a UTF-8 file: found, printed as its own bytes",
         {"-o", "¥5..", "yen8.txt"},
         {},
         "1:¥500\n",
         0},
        {"¥ in a UTF-8 file: its line as it is", {"¥", "yen8.txt"}, {}, "1:価格 ¥500\n", 0},
        {"a backslash is still the escape", {"-c", "\\x35", "yen.scd"}, {}, "2\n", 0},
        {"¥ in an error's place",
         {"¥(5", "yen.scd"},
         {},
         "sjgrep: pattern error: A right (closing) parenthesis is needed (character 4 of the "
         "pattern)\n  \\(5\n     ^\n",
         2},
        {"-f: a byte order mark is dropped", {"-f", "bom.txt", "b.scd"}, {}, "1:1996\n", 0},
        {"-f in CP932", {"-f", "cp932.txt", "a.scd"}, {}, "1:" + Meeting + "\n", 0},
        {"-f in UTF-16", {"-f", "utf16.txt", "b.scd"}, {}, "1:1996\n", 0},
        {"-f in UTF-16 big-endian", {"-f", "utf16be.txt", "a.scd"}, {}, "1:" + Meeting + "\n", 0},
        {"-f: the error names the file and the line",
         {"-f", "bad.txt", "b.scd"},
         {},
         "sjgrep: bad.txt:2: pattern error: A right (closing) parenthesis is needed (character 3 "
         "of the pattern)\n  (x\n    ^\n",
         2},
        {"-E interval", {"-E", "-c", "[0-9]{4}", "a.scd"}, {}, "1\n", 0},
        {"-G alternation", {"-G", "-c", "noth\\|1996", "a.scd"}, {}, "2\n", 0},
        {"-E and -F conflict",
         {"-E", "-F", "x", "a.scd"},
         {},
         "sjgrep: conflicting matchers specified\n",
         2},
        {"a warning for grep's interval",
         {"-c", "[0-9]{4}", "a.scd"},
         {},
         "sjgrep: warning: {4} is read in sjgrep's own syntax; give -E for its meaning in "
         "grep's syntax\n0\n",
         1},
        {"no warning with -E", {"-E", "-c", "\\w+", "c.scd"}, {}, "1\n", 0},
        {"-E refuses \\b",
         {"-E", "\\bx", "c.scd"},
         {},
         "sjgrep: pattern error: Word anchors (\\b \\B \\< \\>) are not supported: give -w to "
         "match whole words (character 1 of the pattern)\n  \\bx\n  ^\n",
         2},
    };
    for (const OptionCase& c : cases) {
        CliResult r = Sjgrep(c.Args, c.Input);
        EXPECT_EQ(r.Out, c.Out) << c.Name;
        EXPECT_EQ(r.Exit, c.Exit) << c.Name;
    }
}

// A pipe whose first read ends inside a UTF-8 character: the decision waits for the rest of it
// (once the file was read as CP932 from there, and 会議 missed, as the reads fell); a pipe whose
// first non-ASCII character takes two bytes is UTF-8 too.
TEST_F(SjgrepOptionsTest, StreamsDecideOnWholeCharacters) {
    const std::string sjgrep = ToolCommand("cli/sjgrep", {"-c", "会議"});
    const struct {
        const char* Name;
        const char* Writer;
    } cases[] = {
        {"cut inside 会", "printf 'a \\344'; sleep 0.3; printf '\\274\\232\\350\\255\\260\\n'"},
        {"© first",
         "printf '(c) \\302\\251\\n'; sleep 0.3; printf '\\344\\274\\232\\350\\255\\260\\n'"},
    };
    for (const auto& c : cases) {
        CliResult r = RunCommand(std::string("(") + c.Writer + ") | " + sjgrep + " 2>&1");
        EXPECT_EQ(r.Out, "1\n") << c.Name;
    }
}

// Lines of 60 MB through a pipe, read under a 40 MB limit on the address space: a count, a
// list, -q and a binary input's notice hold no line whole (held, each would take several times
// the limit, and sjgrep would answer "out of memory"). The answers are the ones a line of a few
// bytes gets: across a lead byte that takes the line end, in a UTF-8 input too. Under
// AddressSanitizer (which reserves far more address space than the limit) only the answers are
// checked.
TEST_F(SjgrepOptionsTest, HugeLinesInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    const std::string limit;
#else
    const std::string limit = "ulimit -v 40000; ";
#endif
    const std::string nuls = "head -c 60000000 /dev/zero";
    const std::string as = nuls + " | tr '\\0' a";
    const struct {
        const char* Name;
        std::string Writer;
        std::vector<std::string> Args;
        std::string Out;
        int Exit;
    } cases[] = {
        {"NULs, -c", nuls, {"-c", "x"}, "0\n", 1},
        {"NULs, -l", nuls, {"-l", "x"}, "", 1},
        {"NULs, -L", nuls, {"-L", "x"}, "(standard input)\n", 1},
        {"NULs, -v -c", nuls, {"-v", "-c", "x"}, "1\n", 0},
        {"NULs then x, -q", nuls + "; printf x", {"-q", "x"}, "", 0},
        {"NULs then x, the notice",
         nuls + "; printf x",
         {"x"},
         "sjgrep: (standard input): binary file matches\n",
         0},
        {"a line of a's, then x", as + "; printf '\\nx\\n'", {"-c", "x"}, "1\n", 0},
        {"an attempt through the whole line", as + "; printf b", {"-c", "a[^x]*b"}, "1\n", 0},
        {"a match across a lead that takes the line end",
         as + "; printf '\\202\\nx\\n'",
         {"-c", "a.x"},
         "1\n",
         0},
        {"the line after a lead that takes the line end",
         as + "; printf '\\202\\nx\\n'",
         {"-c", "x"},
         "1\n",
         0},
        {"-m 1 stops in the first line",
         as + "; printf 'x\\nx\\n'",
         {"-c", "-m", "1", "x"},
         "1\n",
         0},
        {"UTF-8",
         "printf '\\303\\251'; " + as + "; printf '\\344\\274\\232\\350\\255\\260\\n'",
         {"-c", "会議"},
         "1\n",
         0},
    };
    for (const auto& c : cases) {
        CliResult r = RunCommand("(" + c.Writer + ") | (" + limit + "exec " +
                                 ToolCommand("cli/sjgrep", c.Args) + ") 2>&1");
        EXPECT_EQ(r.Out, c.Out) << c.Name;
        EXPECT_EQ(r.Exit, c.Exit) << c.Name;
    }
}

// -b gives offsets in the file's own bytes, whatever it is read as: a byte order mark belongs
// to the first line, a match of -o is found where its own bytes start (after ISO-2022-JP's
// escape sequence), UTF-16's units count two bytes.
TEST_F(SjgrepOptionsTest, ByteOffsetsInTheFilesOwnBytes) {
    const struct {
        const char* Name;
        const char* Encode;  // the command that turns the UTF-8 text into the file's bytes
        const char* Text;
        std::vector<std::string> Options;
        std::string Lines;    // -b
        std::string Matches;  // -b -o
    } cases[] = {
        {"CP932",
         "iconv -f UTF-8 -t CP932",
         "ab 会議\r\nx 会議\n",
         {},
         "1:0:ab 会議\n2:9:x 会議\n",
         "1:3:会議\n2:11:会議\n"},
        {"UTF-8 with a mark",
         "printf '\\357\\273\\277'; cat",
         "ab 会議\nx会議\n",
         {},
         "1:0:ab 会議\n2:13:x会議\n",
         "1:6:会議\n2:14:会議\n"},
        {"UTF-16",
         "iconv -f UTF-8 -t UTF-16LE | (printf '\\377\\376'; cat)",
         "ab 会議\r\nx会議\r\n",
         {},
         "1:0:ab 会議\n2:16:x会議\n",
         "1:8:会議\n2:18:会議\n"},
        {"EUC-JP after ASCII",
         "iconv -f UTF-8 -t EUC-JP",
         "ab 会議です\nx会議\n",
         {},
         "1:0:ab 会議です\n2:12:x会議\n",
         "1:3:会議\n2:13:会議\n"},
        {"EUC-JP named",
         "iconv -f UTF-8 -t EUC-JP",
         "ab 会議\nx会議\n",
         {"--encoding=euc-jp"},
         "1:0:ab 会議\n2:8:x会議\n",
         "1:3:会議\n2:9:会議\n"},
        {"ISO-2022-JP",
         "iconv -f UTF-8 -t ISO-2022-JP",
         "ab 会議\nx会議\n",
         {},
         "1:0:ab 会議\n2:14:x会議\n",
         "1:6:会議\n2:18:会議\n"},
    };
    for (const auto& c : cases) {
        WriteBytes("text.txt", c.Text);
        RunCommand(std::string("(") + c.Encode + ") <text.txt >f.txt");
        std::vector<std::string> args = c.Options;
        args.insert(args.end(), {"-b", "会議", "f.txt"});
        EXPECT_EQ(Sjgrep(args).Out, c.Lines) << c.Name;
        args.insert(args.begin(), "-o");
        EXPECT_EQ(Sjgrep(args).Out, c.Matches) << c.Name;
    }
}

// The offsets of every line of files of many blocks, read as CP932, UTF-8 and UTF-16, as a file
// and through a pipe: the offsets kept for the lines still to be shown never run short.
TEST_F(SjgrepOptionsTest, ByteOffsetsAcrossBlocks) {
    std::string text;
    std::vector<size_t> starts;  // in the UTF-8 text; each line's own bytes follow below
    const int lines = 30000;
    for (int i = 1; i <= lines; ++i) {
        starts.push_back(text.size());
        text += std::to_string(i) + std::string(static_cast<size_t>(i * 7 % 50), 'x') + " 予定";
        text += i % 3 == 0 ? "\r\n" : (i % 3 == 1 ? "\n" : "\r");
    }
    WriteBytes("text.txt", text);
    const struct {
        const char* Name;
        const char* Encode;
        size_t Mark;
        size_t ByteOfKanji;  // each line holds ASCII and 予定: its own bytes per kanji
        size_t ByteOfAscii;
    } kinds[] = {{"CP932", "iconv -f UTF-8 -t CP932", 0, 2, 1},
                 {"UTF-8", "cat", 0, 3, 1},
                 {"UTF-16", "iconv -f UTF-8 -t UTF-16LE | (printf '\\377\\376'; cat)", 2, 2, 2}};
    for (const auto& kind : kinds) {
        RunCommand(std::string("(") + kind.Encode + ") <text.txt >f.txt");
        for (const std::string& file : {std::string("f.txt"), std::string("-")}) {
            const std::string command = ToolCommand("cli/sjgrep", {"-b", "-N", "予", file});
            const CliResult r = RunCommand(command + (file == "-" ? " <f.txt" : ""));
            std::istringstream in(r.Out);
            std::string line;
            int n = 0;
            while (std::getline(in, line)) {
                // The UTF-8 text's offset, each kanji before the line counted in own bytes.
                const size_t start = starts[static_cast<size_t>(n)];
                const size_t kanji = static_cast<size_t>(n) * 2;
                const size_t ascii = start - kanji * 3;
                const size_t expected =
                    n == 0 ? 0 : kind.Mark + ascii * kind.ByteOfAscii + kanji * kind.ByteOfKanji;
                ASSERT_EQ(line.substr(0, line.find(':')), std::to_string(expected))
                    << kind.Name << " " << file << ", line " << n + 1;
                ++n;
            }
            EXPECT_EQ(n, lines) << kind.Name << " " << file;
        }
    }
}
