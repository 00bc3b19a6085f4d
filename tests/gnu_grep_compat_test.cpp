// sjgrep side by side with GNU grep 3.8 running in a CP932 locale that the test builds (skipped,
// with a message, where the locale cannot be built): a table of every habitual option, then a
// random differential of option combinations. sjgrep runs with --bytes, so both get the same
// CP932 bytes and their standard output, standard error (program name aside) and exit status
// must agree byte for byte.
//
// Known differences, kept out of the cases and listed here once:
// - sjgrep's own pattern syntax is close to grep's extended one: grep gets -E where the case
//   gives none of -E, -F, -G (the cases of grep's own syntaxes give -E or -G to both).
// - The usage lines after an option error name the program and its usage: they are dropped
//   from both (the error's own line is compared).
// - sjgrep numbers lines by default: grep gets -n unless the case passes -N (and then neither
//   numbers them).
// - CR and CR LF end lines for sjgrep (grep keeps the CR in the line): fixtures end lines in LF.
// - A NUL reads as a blank for sjgrep: binary files are compared with -c, -l, -q, the binary
//   message and -I only.
// - The empty-width rule: a pattern that can match the empty string selects only the lines with
//   a match of at least one character (grep selects every line): no such patterns.
// - grep also takes a file for binary when it holds bytes its locale cannot decode; sjgrep
//   decides by a NUL in the first block only (and reads UTF-8 files as such): fixtures are
//   valid CP932.
// - CP932 characters whose second byte is "\" or "|" (表, ソ, 能, ...) match the same in both
//   in a CP932 locale: they are in the cases, not a difference.
// - -r lists a folder's entries in path order; grep in the order the system reads them: the tree
//   cases compare sorted output.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>

#include "platform/Cp932.h"
#include "tests/CliRunner.h"
#include "tests/TestSupport.h"

// A few hundred in the plain build; fewer where sanitizers make every run slower.
#ifndef SJ_COMPAT_CASES
#define SJ_COMPAT_CASES 300
#endif

namespace {

namespace fs = std::filesystem;

struct Outcome {
    std::string Out;
    std::string Err;
    int Exit;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "exit " << o.Exit << "\n--- stdout\n"
              << Cp932ToUtf8(o.Out) << "--- stderr\n"
              << Cp932ToUtf8(o.Err);
}

std::string Lines(std::string text, bool sorted) {
    if (!sorted) return text;
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
}

class GnuGrepCompatTest : public TempDirTest {
  protected:
    static void SetUpTestSuite() {
        LocaleDir =
            (fs::temp_directory_path() / ("sjgrep-cp932-" + std::to_string(getpid()))).string();
        fs::create_directories(LocaleDir);
        const std::string make = "localedef -c -f WINDOWS-31J -i ja_JP " + ShellQuote(LocaleDir) +
                                 "/ja_JP.CP932 >/dev/null 2>&1";
        LocaleBuilt = std::system(make.c_str()) == 0 && fs::exists(LocaleDir + "/ja_JP.CP932") &&
                      std::system("grep --version >/dev/null 2>&1") == 0;
        const std::string makeEucJp = "localedef -f EUC-JP -i ja_JP " + ShellQuote(LocaleDir) +
                                      "/ja_JP.eucJP >/dev/null 2>&1";
        EucJpBuilt = LocaleBuilt && (std::system(makeEucJp.c_str()), true) &&
                     fs::exists(LocaleDir + "/ja_JP.eucJP");
    }
    static void TearDownTestSuite() {
        std::error_code ignored;
        fs::remove_all(LocaleDir, ignored);
    }

    void SetUp() override {
        TempDirTest::SetUp();
        if (!LocaleBuilt) GTEST_SKIP() << "no CP932 locale (localedef -f WINDOWS-31J) or no grep";
        WriteBytes("a.txt", Sj("3/15/1996\t会議 予定\n表示 ソフト 能力\nnothing here\n"
                               "ABC abc Abc\nfoo_bar foo bar\n会議室 会議\n１９９６年 ＡＢＣ\n"
                               "end of 会議\n"));
        WriteBytes("b.txt", Sj("one\ntwo 会議\nthree\nfour\nfive\nsix 会議\nseven\neight\n"
                               "nine\nten\n"));
        WriteBytes("c.txt", "");
        WriteBytes("bin.dat", std::string("head\0 abc\n会議\n", 14));
        WriteBytes("pats.txt", Sj("表示\nfoo\n"));
        WriteBytes("globs.txt", "*.log\nz*\n");
        fs::create_directories("tree/sub/deep");
        WriteBytes("tree/x.txt", Sj("会議 x\n"));
        WriteBytes("tree/sub/y.log", Sj("会議 y\nabc\n"));
        WriteBytes("tree/sub/deep/z.txt", Sj("abc 会議 z\n"));
    }

    static Outcome Run(const std::string& command) {
        CliResult result = RunCommand(command + " 2>err.txt");
        std::string err;
        std::istringstream in(ReadBytes("err.txt"));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("Usage: ", 0) != 0 && line.rfind("Try '", 0) != 0) err += line + "\n";
        }
        return {result.Out, err, result.Exit};
    }

    // args are UTF-8 and reach both tools as CP932.
    // Standard input is b.txt for both.
    static Outcome Sjgrep(const std::vector<std::string>& args, const char* colors = nullptr) {
        std::vector<std::string> cp932{"--bytes"};
        for (const auto& arg : args) cp932.push_back(Sj(arg));
        return Run(Environment(colors) + ToolCommand("cli/sjgrep", cp932) + " <b.txt");
    }
    // GREP_COLORS for the command, when given.
    static std::string Environment(const char* colors) {
        return colors != nullptr ? "GREP_COLORS=" + ShellQuote(colors) + " " : "";
    }
    static Outcome GnuGrep(const std::vector<std::string>& args, const char* colors = nullptr) {
        auto has = [&](const char* flag) {
            return std::find(args.begin(), args.end(), flag) != args.end();
        };
        std::string command = "env -i " + Environment(colors) + "LOCPATH=" + ShellQuote(LocaleDir) +
                              " LC_CTYPE=ja_JP.CP932 grep" +
                              (has("-F") || has("-G") || has("-E") ? "" : " -E") +
                              (has("-N") ? "" : " -n");
        for (const auto& arg : args) {
            if (arg != "-N") command += " " + ShellQuote(Sj(arg));
        }
        Outcome o = Run(command + " <b.txt");
        // The program's name in its messages.
        std::string err;
        std::istringstream in(o.Err);
        for (std::string line; std::getline(in, line);)
            err += (line.rfind("grep: ", 0) == 0 ? "sjgrep: " + line.substr(6) : line) + "\n";
        o.Err = err;
        return o;
    }

    static std::string LocaleDir;
    static bool LocaleBuilt;
    static bool EucJpBuilt;
};

std::string GnuGrepCompatTest::LocaleDir;
bool GnuGrepCompatTest::LocaleBuilt = false;
bool GnuGrepCompatTest::EucJpBuilt = false;

struct CompatCase {
    const char* Name;
    std::vector<std::string> Args;
    bool SortLines = false;  // -r: grep lists folders unsorted
    // A refused pattern: the messages differ in words (each tool has its own), so only the
    // exit status and standard output are compared.
    bool RefusedPattern = false;
    const char* GrepColors = nullptr;  // GREP_COLORS for both
};

TEST_F(GnuGrepCompatTest, EveryOption) {
    const std::vector<CompatCase> cases = {
        {"plain", {"会議", "a.txt"}},
        {"two files", {"会議", "a.txt", "b.txt"}},
        {"no match", {"zzz", "a.txt"}},
        {"missing file", {"会議", "a.txt", "missing.txt"}},
        {"-s", {"-s", "会議", "missing.txt"}},
        {"second byte \\ and |", {"表示|ソ", "a.txt"}},
        {"class with 能", {"[能表]", "a.txt"}},
        {"-n", {"-n", "会議", "a.txt"}},
        {"-N", {"-N", "会議", "a.txt"}},
        {"-e twice", {"-e", "abc", "-e", "会議室", "a.txt"}},
        {"-f", {"-f", "pats.txt", "a.txt"}},
        {"-f empty", {"-f", "c.txt", "a.txt"}},
        {"-F", {"-F", "a.c", "a.txt"}},
        {"-F dot", {"-F", "1996", "a.txt"}},
        {"-i", {"-i", "abc", "a.txt"}},
        {"-w", {"-w", "foo", "a.txt"}},
        {"-w kanji", {"-w", "会議", "a.txt"}},
        {"-x", {"-x", "nothing here", "a.txt"}},
        {"-o", {"-o", "会議.", "a.txt"}},
        {"-o alternatives", {"-o", "ab|abc|b", "a.txt"}},
        {"-m", {"-m", "1", "会議", "a.txt"}},
        {"-m 0", {"-m", "0", "会議", "a.txt"}},
        {"-c", {"-c", "会議", "a.txt", "b.txt"}},
        {"-v -c", {"-v", "-c", "会議", "b.txt"}},
        {"-v", {"-v", "e", "b.txt"}},
        {"-l", {"-l", "会議", "a.txt", "b.txt", "c.txt"}},
        {"-L", {"-L", "会議", "a.txt", "b.txt", "c.txt"}},
        {"-q", {"-q", "会議", "a.txt"}},
        {"-q no match", {"-q", "zzz", "a.txt"}},
        {"-H", {"-H", "会議", "b.txt"}},
        {"-h", {"-h", "会議", "a.txt", "b.txt"}},
        {"-A", {"-A", "1", "会議", "b.txt"}},
        {"-B", {"-B", "2", "会議", "b.txt"}},
        {"-C", {"-C", "1", "会議", "b.txt"}},
        {"-C groups merge", {"-C", "2", "会議", "b.txt"}},
        {"-v -A", {"-v", "-A", "1", "[a-z]", "b.txt"}},
        {"-m -A", {"-m", "1", "-A", "2", "会議", "b.txt"}},
        {"--color=always", {"--color=always", "会議|abc", "a.txt", "b.txt"}},
        {"--color=always -o", {"--color=always", "-o", "会議", "b.txt"}},
        {"--color=always -C", {"--color=always", "-C", "1", "six", "b.txt"}},
        {"--color=never", {"--color=never", "会議", "a.txt"}},
        {"binary", {"abc", "bin.dat"}},
        {"binary -c", {"-c", "abc", "bin.dat"}},
        {"-I", {"-I", "abc", "bin.dat", "a.txt"}},
        {"--binary-files=without-match", {"--binary-files=without-match", "abc", "bin.dat"}},
        {"-a", {"-a", "-c", "abc", "bin.dat"}},
        {"-r", {"-r", "会議", "tree"}, true},
        {"-r -c", {"-r", "-c", "abc", "tree"}, true},
        {"-r --include", {"-r", "--include=*.txt", "会議", "tree"}, true},
        {"-r --exclude", {"-r", "--exclude=*.txt", "会議", "tree"}, true},
        {"-r --exclude-dir", {"-r", "--exclude-dir=deep", "会議", "tree"}, true},
        {"-R -l", {"-R", "-l", "abc", "tree"}, true},
        {"-r on a file", {"-r", "会議", "b.txt"}},
        {"folder without -r", {"会議", "tree"}},
        {"-E interval", {"-E", "[0-9]{4}", "a.txt"}},
        {"-E interval -o", {"-E", "-o", "[0-9]{1,2}/", "a.txt"}},
        {"-E named class", {"-E", "[[:digit:]]+/", "a.txt"}},
        {"-E negated named class", {"-E", "-o", "^[^[:space:]]+", "a.txt"}},
        {"-E \\w", {"-E", "-o", "\\w+_\\w+", "a.txt"}},
        {"-E \\s", {"-E", "foo\\s+bar", "a.txt"}},
        {"-E \\W", {"-E", "-c", "c\\W", "a.txt"}},
        {"-E -i class", {"-E", "-i", "-o", "[[:upper:]]bc", "a.txt"}},
        {"-E a{", {"-E", "a{", "a.txt"}},
        {"-E back-reference", {"-E", "(a)\\1", "a.txt"}, false, true},
        {"-G plus", {"-G", "fo\\+", "a.txt"}},
        {"-G group", {"-G", "\\(abc\\|会議\\)室", "a.txt"}},
        {"-G plain +", {"-G", "a+", "a.txt"}},
        {"-G interval", {"-G", "o\\{2\\}", "a.txt"}},
        {"-x own anchors", {"-x", "^nothing here$", "a.txt"}},
        {"-x own head", {"-x", "^end.*", "a.txt"}},
        {"-x alternatives", {"-x", "one|^two.*|thr.*$", "b.txt"}},
        {"-E -x", {"-E", "-x", "[0-9/]+\\s.*", "a.txt"}},
        {"-x -F", {"-x", "-F", "nothing here", "a.txt"}},
        {"-x -i", {"-x", "-i", "abc abc abc", "a.txt"}},
        {"-e with a line feed", {"-e", "nothing\nfour", "a.txt", "b.txt"}},
        {"conflicting matchers", {"-E", "-F", "a", "a.txt"}},
        {"--exclude on operands", {"--exclude=a.*", "会議", "a.txt", "b.txt"}},
        {"--include on operands", {"--include=b.*", "会議", "a.txt", "b.txt"}},
        {"--exclude-dir with a slash", {"-r", "--exclude-dir=deep/", "会議", "tree"}, true},
        {"--exclude-dir on the operand", {"-r", "--exclude-dir=tree", "会議", "tree"}},
        {"--exclude-from", {"-r", "--exclude-from=globs.txt", "会議", "tree"}, true},
        {"-A0 separators", {"-A0", "会議", "b.txt"}},
        {"-C0 separators", {"-C0", "e", "b.txt"}},
        {"-NUM", {"-1", "six", "b.txt"}},
        {"-NUM of two digits", {"-10", "six", "b.txt"}},
        {"-NUM twice", {"-1", "-2", "six", "b.txt"}},
        {"-A wins over -NUM", {"-A0", "-2", "six", "b.txt"}},
        {"--group-separator", {"--group-separator=::", "-A0", "会議", "b.txt"}},
        {"--no-group-separator", {"--no-group-separator", "-A1", "会議", "b.txt"}},
        {"-Z", {"-Z", "会議", "a.txt", "b.txt"}},
        {"-Z -l", {"-Z", "-l", "会議", "a.txt", "b.txt", "c.txt"}},
        {"-Z -c", {"-Zc", "会議", "a.txt", "b.txt"}},
        {"--label", {"-H", "--label=入力", "two", "-"}},
        {"-b", {"-b", "会議", "a.txt", "b.txt"}},
        {"-b -o", {"-b", "-o", "会議|o", "a.txt"}},
        {"-b context", {"-b", "-C", "1", "six", "b.txt"}},
        {"-b -v -N", {"-bv", "-N", "e", "b.txt"}},
        {"-b -Z", {"-bZH", "会議", "b.txt"}},
        {"-b -c", {"-bc", "会議", "a.txt"}},
        {"-b --color=always", {"-b", "--color=always", "-C", "1", "six", "b.txt"}},
        {"-d skip", {"-d", "skip", "会議", "tree", "b.txt"}},
        {"-d read", {"-d", "read", "会議", "tree"}},
        {"-d recurse", {"-d", "recurse", "会議", "tree"}, true},
        {"--no-ignore-case", {"-i", "--no-ignore-case", "abc", "a.txt"}},
        {"GREP_COLORS ne", {"--color=always", "会議", "b.txt"}, false, false, "ne:fn=34"},
        {"-m 0 -c", {"-m", "0", "-c", "会議", "a.txt", "b.txt"}},
        {"-m 0 and a missing file", {"-m", "0", "会議", "missing.txt"}},
        {"-m 0 -L", {"-m", "0", "-L", "会議", "a.txt", "b.txt"}},
        {"--count=3", {"--count=3", "x", "a.txt"}},
        {"-m needs a number", {"-m", "x", "a", "a.txt"}},
        {"unknown --foo", {"--foo", "a", "a.txt"}},
    };
    for (const CompatCase& c : cases) {
        Outcome ours = Sjgrep(c.Args, c.GrepColors);
        Outcome theirs = GnuGrep(c.Args, c.GrepColors);
        ours.Out = Lines(ours.Out, c.SortLines);
        theirs.Out = Lines(theirs.Out, c.SortLines);
        if (c.RefusedPattern) {
            EXPECT_EQ(ours.Exit, 2) << c.Name;
            EXPECT_FALSE(ours.Err.empty()) << c.Name;
            ours.Err = theirs.Err;
            // grep takes back-references; sjgrep refuses them (they are not regular).
            theirs.Out.clear();
            theirs.Exit = 2;
        }
        EXPECT_EQ(ours, theirs) << c.Name;
    }
}

// Random combinations of options and patterns over the fixtures, with a fixed seed.
TEST_F(GnuGrepCompatTest, RandomOptionCombinations) {
    const std::vector<std::string> patterns = {"会議", "abc", "[a-z]+",  "o",       "会議.", "f.o",
                                               "^t",   "e$",  "表示|ソ", "(ab|b)c", "[0-9]"};
    const std::vector<std::vector<std::string>> flags = {{"-v"},
                                                         {"-c"},
                                                         {"-i"},
                                                         {"-w"},
                                                         {"-x"},
                                                         {"-o"},
                                                         {"-l"},
                                                         {"-L"},
                                                         {"-H"},
                                                         {"-h"},
                                                         {"-F"},
                                                         {"-N"},
                                                         {"-m", "1"},
                                                         {"-m", "2"},
                                                         {"-A", "1"},
                                                         {"-B", "1"},
                                                         {"-C", "2"},
                                                         {"-q"},
                                                         {"--color=always"},
                                                         {"-s"}};
    const std::vector<std::vector<std::string>> fileSets = {
        {"a.txt"}, {"b.txt"}, {"a.txt", "b.txt"}, {"a.txt", "c.txt", "missing.txt"}};
    std::mt19937 random(18);
    const int cases = SJ_COMPAT_CASES;
    for (int i = 0; i < cases; ++i) {
        std::vector<std::string> args;
        const int count = static_cast<int>(random() % 4);
        for (int k = 0; k < count; ++k) {
            const auto& flag = flags[random() % flags.size()];
            args.insert(args.end(), flag.begin(), flag.end());
        }
        args.push_back("-e");
        args.push_back(patterns[random() % patterns.size()]);
        const auto& files = fileSets[random() % fileSets.size()];
        args.insert(args.end(), files.begin(), files.end());
        std::string shown;
        for (const auto& arg : args) shown += arg + " ";
        ASSERT_EQ(Sjgrep(args), GnuGrep(args)) << "case " << i << ": " << shown;
    }
}

}  // namespace

namespace {

// Under a CP932 locale the terminal types and reads CP932: sjgrep takes the pattern's bytes and
// prints the lines' bytes without --bytes, as grep does there, and its messages are CP932 too.
TEST_F(GnuGrepCompatTest, Cp932TerminalWithoutBytes) {
    const std::string locale = "env -i LOCPATH=" + ShellQuote(LocaleDir) + " LC_ALL=ja_JP.CP932 ";
    const std::vector<std::vector<std::string>> cases = {
        {"-n", "会議", "a.txt"},
        {"-n", "-c", "表示|ソ", "a.txt", "b.txt"},
        {"-n", "-o", "会議.", "a.txt"},
        {"-n", "-i", "ＡＢＣ", "a.txt"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> cp932;
        for (const auto& arg : args) cp932.push_back(Sj(arg));
        std::string grep = locale + "grep -E";
        for (const auto& arg : cp932) grep += " " + ShellQuote(arg);
        const CliResult ours = RunCommand(locale + ToolCommand("cli/sjgrep", cp932));
        const CliResult theirs = RunCommand(grep);
        EXPECT_EQ(ours.Out, theirs.Out) << Cp932ToUtf8(Sj(args[1]));
        EXPECT_EQ(ours.Exit, theirs.Exit) << Cp932ToUtf8(Sj(args[1]));
    }
    // Standard input is named in CP932 too, as a file is.
    for (const std::string option : {"-H", "-l", "-c"}) {
        const std::string pattern = ShellQuote(Sj("会議"));
        const CliResult ours = RunCommand("cat a.txt | " + locale +
                                          ToolCommand("cli/sjgrep", {"-n", option, Sj("会議")}));
        const CliResult theirs =
            RunCommand("cat a.txt | " + locale + "grep -E -n " + option + " " + pattern);
        EXPECT_EQ(ours.Out, theirs.Out) << option;
    }
    // A message: the pattern error in CP932, its caret under the character at fault.
    const CliResult error =
        RunCommand(locale + ToolCommand("cli/sjgrep", {Sj("会議("), "a.txt"}) + " 2>&1");
    EXPECT_EQ(error.Exit, 2);
    EXPECT_NE(error.Out.find("  " + Sj("会議(") + "\n"), std::string::npos) << error.Out;
}

// Under an EUC-JP locale the terminal types and reads EUC-JP: the typed pattern is taken from
// EUC-JP, and lines and messages go out in it. EUC-JP files (read as such for their kana) print
// as GNU grep prints them in that locale, byte for byte; a CP932 file's lines too, turned into
// EUC-JP.
TEST_F(GnuGrepCompatTest, EucJpTerminal) {
    if (!EucJpBuilt) GTEST_SKIP() << "no EUC-JP locale (localedef -f EUC-JP)";
    const std::string locale = "env -i LOCPATH=" + ShellQuote(LocaleDir) + " LC_ALL=ja_JP.eucJP ";
    auto eucJp = [](const std::string& utf8) {
        std::string out;
        AppendCp932AsEucJp(out, Sj(utf8));
        return out;
    };
    WriteBytes("e.txt", eucJp("3/15/1996\t会議です\nなし\n会議室の予定\nＡＢＣ かな\n"));
    const std::vector<std::vector<std::string>> cases = {
        {"-n", "会議", "e.txt"},
        {"-n", "-c", "会議|かな", "e.txt"},
        {"-n", "-o", "会議.", "e.txt"},
        {"-n", "-i", "ａｂｃ", "e.txt"},
        {"-n", "-H", "予定", "e.txt", "b.txt"},
    };
    for (const auto& args : cases) {
        std::vector<std::string> typed;
        for (const auto& arg : args) typed.push_back(eucJp(arg));
        std::string grep = locale + "grep -E";
        // GNU grep reads b.txt (CP932) as EUC-JP: it gets the file in EUC-JP.
        for (const auto& arg : typed) grep += " " + ShellQuote(arg == "b.txt" ? "be.txt" : arg);
        WriteBytes("be.txt", eucJp(Cp932ToUtf8(ReadBytes("b.txt"))));
        const CliResult ours = RunCommand(locale + ToolCommand("cli/sjgrep", typed));
        std::string theirs = RunCommand(grep).Out;
        for (size_t at; (at = theirs.find("be.txt")) != std::string::npos;)
            theirs.replace(at, 6, "b.txt");
        EXPECT_FALSE(theirs.empty()) << args[1];
        EXPECT_EQ(ours.Out, theirs) << args[1];
    }
    // A message: the pattern error in EUC-JP, its caret under the character at fault.
    const CliResult error =
        RunCommand(locale + ToolCommand("cli/sjgrep", {eucJp("会議("), "e.txt"}) + " 2>&1");
    EXPECT_EQ(error.Exit, 2);
    EXPECT_NE(error.Out.find("  " + eucJp("会議(") + "\n       ^\n"), std::string::npos)
        << error.Out;
}

}  // namespace
