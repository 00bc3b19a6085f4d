// A tree of CP932 and UTF-8 files through the built sjgrep, run through the shell: both
// encodings found, each line printed as the file has it, a pipe decided from what it gave. Part of
// utf8_input_test on Linux (tests/CMakeLists.txt); the Windows sjgrep meets such a tree in
// tests/windows_tools_test.sh.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "platform/Cp932.h"
#include "tests/CliRunner.h"
#include "tests/TestSupport.h"

namespace {

// A tree of CP932 and UTF-8 files (one with a mark, one with a character CP932 cannot hold)
// through the built sjgrep.
class MixedTreeTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        std::filesystem::create_directories("tree/sub");
        WriteBytes("tree/a.txt", Utf8ToCp932("予定\n会議 ＡＢ\n"));
        WriteBytes("tree/sub/b.txt", "\xEF\xBB\xBF会議 ab 😀\r\nother\r\n");
        WriteBytes("tree/sub/c.txt", "x\nかいぎ カイギ 会議室\n");
    }
    static CliResult Sjgrep(const std::vector<std::string>& args) {
        return RunTool("cli/sjgrep", args, true);
    }
};

TEST_F(MixedTreeTest, EveryFileFoundAndPrintedAsItIs) {
    struct Case {
        const char* Name;
        std::vector<std::string> Args;
        std::string Out;
    };
    const std::string sjisMeeting = Utf8ToCp932("会議");
    const std::vector<Case> cases = {
        {"-r finds both encodings",
         {"-r", "会議", "tree"},
         "tree/a.txt:2:会議 ＡＢ\ntree/sub/b.txt:1:会議 ab 😀\ntree/sub/c.txt:2:かいぎ カイギ "
         "会議室\n"},
        {"a character CP932 cannot hold matches .",
         {"-r", "ab .$", "tree"},
         "tree/sub/b.txt:1:会議 ab 😀\n"},
        {"-o maps matches back",
         {"-r", "-o", "議 [^ ]+", "tree"},
         "tree/a.txt:2:議 ＡＢ\ntree/sub/b.txt:1:議 ab\n"},
        {"--fuzzy",
         {"-r", "--fuzzy", "ab", "tree"},
         "tree/a.txt:2:会議 ＡＢ\ntree/sub/b.txt:1:会議 ab 😀\n"},
        {"--fuzzy kana",
         {"-r", "-c", "--fuzzy", "かいぎ カイギ", "tree"},
         "tree/a.txt:0\ntree/sub/b.txt:0\ntree/sub/c.txt:1\n"},
        {"--bytes prints each file's own bytes",
         {"-r", "--bytes", sjisMeeting, "tree"},
         "tree/a.txt:2:" + Utf8ToCp932("会議 ＡＢ") + "\ntree/sub/b.txt:1:会議 ab 😀\n" +
             "tree/sub/c.txt:2:かいぎ カイギ 会議室\n"},
        {"--encoding=cp932 reads UTF-8 as CP932",
         {"-r", "--encoding=cp932", "会議", "tree"},
         "tree/a.txt:2:会議 ＡＢ\n"},
    };
    for (const Case& c : cases) {
        const CliResult result = Sjgrep(c.Args);
        EXPECT_EQ(result.Out, c.Out) << c.Name;
        EXPECT_EQ(result.Exit, 0) << c.Name;
    }
}

// A UTF-8 file whose first 32 KiB are ASCII: found and printed as UTF-8 whether sjgrep reads the
// file or a pipe (which decides from what one read gave), with context reaching back into the
// ASCII part; --bytes prints the line's own bytes.
TEST_F(MixedTreeTest, Utf8AfterALongAsciiStart) {
    std::string ascii;
    while (ascii.size() < 40000) ascii += "ascii line\n";
    WriteBytes("late.txt", ascii + "会議 😀\nafter\n");
    const std::string lineNo = std::to_string(ascii.size() / 11 + 1);
    const std::string before = std::to_string(ascii.size() / 11);
    const std::string expected = before + "-ascii line\n" + lineNo + ":会議 😀\n";
    const std::string sjgrep = ToolCommand("cli/sjgrep", {});
    struct Case {
        const char* Name;
        std::string Command;
        std::string Out;
    };
    const std::vector<Case> cases = {
        {"a file", sjgrep + " -B1 会議 late.txt", expected},
        {"a pipe", "cat late.txt | " + sjgrep + " -B1 会議", expected},
        {"--bytes", sjgrep + " --bytes " + ShellQuote(Utf8ToCp932("会議")) + " late.txt",
         lineNo + ":会議 😀\n"},
    };
    for (const Case& c : cases) {
        const CliResult result = RunCommand(c.Command);
        EXPECT_EQ(result.Out, c.Out) << c.Name;
        EXPECT_EQ(result.Exit, 0) << c.Name;
    }
}

// A CP932 file whose first 32 KiB end in the only non-ASCII bytes they hold, and those happen to
// be valid UTF-8 (a kanji E3 81 and the lead byte 82 of the next character read as U+3042):
// the bytes after them decide too.
TEST_F(MixedTreeTest, ChanceUtf8AtTheEndOfTheFirstBlockIsNotEnough) {
    std::string ascii;
    while (ascii.size() < 32000) ascii += "ascii line\n";
    ascii += std::string(32765 - ascii.size(), 'a');
    const std::string line = "\xE3\x81\x82\xA0" + Utf8ToCp932("会議");
    WriteBytes("chance.txt", ascii + line + "\n");
    const CliResult result = Sjgrep({"会議", "chance.txt"});
    EXPECT_EQ(result.Out, std::to_string(std::count(ascii.begin(), ascii.end(), '\n') + 1) + ":" +
                              Cp932ToUtf8(ascii.substr(ascii.rfind('\n') + 1) + line) + "\n");
}

}  // namespace
