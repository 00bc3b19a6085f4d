// The file walker: the order of a tree, links under -r and -R, loops, FIFOs, and the GLOB rules;
// and the search of a tree on every core against the search of its files in order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "cli/FileWalker.h"
#include "tests/CliRunner.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct WalkResult {
    std::string Files;     // the visited names, one a line
    std::string Warnings;  // one a line
};

class FileWalkerTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directories("t/a/b");
        fs::create_directories("t/c");
        for (const char* file : {"t/top.txt", "t/a/x.txt", "t/a/b/y.log", "t/c/z.txt", "t/B.txt"})
            WriteBytes(file, "hit\n");
        fs::create_directory_symlink("../a", "t/c/link");  // a folder reached twice under -R
        fs::create_directory_symlink("..", "t/a/b/up");    // a loop
        fs::create_symlink("x.txt", "t/a/lnk.txt");
        fs::create_symlink("nowhere", "t/dangling");
        mkfifo("t/a/fifo", 0600);
    }

    static WalkResult Walk(TWalkOptions options, const std::vector<std::string>& operands) {
        WalkResult result;
        TFileWalker walker(std::move(options),
                           [&](const std::string& text) { result.Warnings += text + "\n"; });
        walker.Walk(operands, [&](const std::string& name) { result.Files += name + "\n"; });
        return result;
    }
};

TEST_F(FileWalkerTest, TreesInPathOrder) {
    struct Case {
        const char* Name;
        TWalkOptions Options;
        std::vector<std::string> Operands;
        std::string Files;
        std::string Warnings;
    };
    const TWalkOptions r{true, false, {}, {}};
    const TWalkOptions R{true, true, {}, {}};
    const std::vector<Case> cases = {
        {"no -r: operands as given, a folder too",
         {},
         {"t/top.txt", "t", "-"},
         "t/top.txt\nt\n-\n",
         ""},
        {"-r skips links, FIFOs; sorted by bytes",
         r,
         {"t"},
         "t/B.txt\nt/a/b/y.log\nt/a/x.txt\nt/c/z.txt\nt/top.txt\n",
         ""},
        {"trailing slashes dropped from the prefix",
         r,
         {"t//"},
         "t/B.txt\nt/a/b/y.log\nt/a/x.txt\nt/c/z.txt\nt/top.txt\n",
         ""},
        {"-r follows a link given as operand",
         r,
         {"t/c/link"},
         "t/c/link/b/y.log\nt/c/link/x.txt\n",
         ""},
        {"-R follows links and reports loops",
         R,
         {"t"},
         "t/B.txt\nt/a/b/y.log\nt/a/lnk.txt\nt/a/x.txt\nt/c/link/b/y.log\nt/c/link/lnk.txt\n"
         "t/c/link/x.txt\nt/c/z.txt\nt/dangling\nt/top.txt\n",
         "t/a/b/up: warning: recursive directory loop\n"
         "t/c/link/b/up: warning: recursive directory loop\n"},
        {"--include",
         {true, false, {{"*.txt", true}}, {}},
         {"t"},
         "t/B.txt\nt/a/x.txt\nt/c/z.txt\nt/top.txt\n",
         ""},
        {"--exclude", {true, false, {{"*.txt", false}}, {}}, {"t"}, "t/a/b/y.log\n", ""},
        {"the last matching GLOB wins; first --include excludes the rest",
         {true, false, {{"*.log", true}, {"y*", false}}, {}},
         {"t"},
         "",
         ""},
        {"--exclude first: unmatched names are searched",
         {true, false, {{"y*", false}, {"*.log", true}}, {}},
         {"t"},
         "t/B.txt\nt/a/b/y.log\nt/a/x.txt\nt/c/z.txt\nt/top.txt\n",
         ""},
        {"--exclude-dir on base names",
         {true, false, {}, {"b"}},
         {"t"},
         "t/B.txt\nt/a/x.txt\nt/c/z.txt\nt/top.txt\n",
         ""},
        {"--exclude-dir on a folder operand", {true, false, {}, {"a"}}, {"t/a"}, "", ""},
        {"--exclude on a file operand",
         {false, false, {{"*.txt", false}}, {}},
         {"t/top.txt", "t/a/b/y.log"},
         "t/a/b/y.log\n",
         ""},
    };
    for (const Case& c : cases) {
        const WalkResult result = Walk(c.Options, c.Operands);
        EXPECT_EQ(result.Files, c.Files) << c.Name;
        EXPECT_EQ(result.Warnings, c.Warnings) << c.Name;
    }
}

TEST_F(FileWalkerTest, NoOperandWalksTheCurrentFolderWithoutDotSlash) {
    fs::current_path("t/a");
    const WalkResult result = Walk({true, false, {}, {}}, {});
    EXPECT_EQ(result.Files, "b/y.log\nx.txt\n");
}

}  // namespace

namespace {

// -r searches a tree's files on every core; its output must be what the one-thread search of
// the same files, named in path order, prints.
class SearchWorkersTest : public TempDirTest {};

TEST_F(SearchWorkersTest, ParallelTreeSearchEqualsTheFilesSearchedInOrder) {
    std::vector<std::string> names;
    for (int i = 0; i < 150; ++i) {
        const std::string dir = "tree/d" + std::to_string(i % 7) + "/e" + std::to_string(i % 3);
        fs::create_directories(dir);
        const std::string name = dir + "/f" + std::to_string(i) + ".txt";
        std::string text;
        for (int line = 0; line < i % 40; ++line)
            text += (line % 5 == i % 5 ? Sj("会議 ") : std::string("other ")) +
                    std::to_string(line) + "\n";
        if (i % 11 == 0) text = "\xEF\xBB\xBF" + Cp932ToUtf8(text);  // some UTF-8 files
        WriteBytes(name, text);
        names.push_back(name);
    }
    WriteBytes("tree/bin.dat", std::string("x\0 会議\n", 9));
    names.push_back("tree/bin.dat");
    std::sort(names.begin(), names.end());
    const std::vector<std::vector<std::string>> optionSets = {
        {},     {"-c"},      {"-v", "-c"},       {"-o"},           {"-l"},
        {"-L"}, {"-m", "2"}, {"--color=always"}, {"-N", "--bytes"}};
    for (const auto& extra : optionSets) {
        std::vector<std::string> tree = extra, files = extra;
        tree.insert(tree.end(), {"-r", "会議", "tree"});
        files.push_back("-H");
        files.push_back("会議");
        files.insert(files.end(), names.begin(), names.end());
        if (std::find(extra.begin(), extra.end(), "--bytes") != extra.end()) {
            tree[tree.size() - 2] = Sj("会議");
            files[extra.size() + 1] = Sj("会議");
        }
        const CliResult parallel = RunTool("cli/sjgrep", tree, true);
        const CliResult inOrder = RunTool("cli/sjgrep", files, true);
        EXPECT_EQ(parallel.Out, inOrder.Out) << extra.size();
        EXPECT_EQ(parallel.Exit, inOrder.Exit);
    }
}

}  // namespace
