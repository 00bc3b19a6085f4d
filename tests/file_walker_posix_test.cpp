// The file walker on POSIX: the tree of file_walker_test with links (a folder reached twice
// under -R, a loop, a link to a file, one to nowhere) and a FIFO; and the search of a tree on every
// core through the built sjgrep. Part of file_walker_test on Linux (tests/CMakeLists.txt).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "cli/FileWalker.h"
#include "cli/SearchWorkers.h"
#include "cli/SjgrepOptions.h"
#include "grep/Grep.h"
#include "tests/CliRunner.h"
#include "tests/FileWalkerTestSupport.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

class FileWalkerLinksTest : public FileWalkerTest {
  protected:
    void SetUp() override {
        FileWalkerTest::SetUp();
        fs::create_directory_symlink("../a", "t/c/link");  // a folder reached twice under -R
        fs::create_directory_symlink("..", "t/a/b/up");    // a loop
        fs::create_symlink("x.txt", "t/a/lnk.txt");
        fs::create_symlink("nowhere", "t/dangling");
        mkfifo("t/a/fifo", 0600);
    }
};

TEST_F(FileWalkerLinksTest, TreesInPathOrder) {
    for (const WalkCase& c : WalkCases()) {
        const WalkResult result = Walk(c.Options, c.Operands);
        EXPECT_EQ(result.Files, c.Files) << c.Name;
        EXPECT_EQ(result.Warnings, c.Warnings) << c.Name;
    }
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

// The workers search while the walk goes on: the first file's line is written (and flushed)
// while the walk still waits to hand over the second file.
TEST_F(SearchWorkersTest, TheFirstMatchIsWrittenBeforeTheWalkEnds) {
    WriteBytes("a.txt", "x\nword one\n");
    WriteBytes("b.txt", "word two\n");
    std::vector<std::string> arguments = {"sjgrep", "-r", "word", "a.txt", "b.txt"};
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    const SjgrepOptions options = ParseSjgrepArguments(static_cast<int>(argv.size()), argv.data());
    ASSERT_TRUE(WorkersFit(options));
    TGrep grep(nullptr);
    grep.SetRegExp("word");

    std::fflush(stdout);
    const int saved = dup(1);
    const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(out, 0);
    dup2(out, 1);
    bool seenBeforeEnd = false;
    const int status = SearchWhileWalking(
        options,
        [&](const std::function<void(TWalkItem)>& add) {
            add({"a.txt"});
            for (int i = 0; i < 1000 && !seenBeforeEnd; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                seenBeforeEnd = fs::exists("out.txt") && fs::file_size("out.txt") > 0;
            }
            add({"b.txt"});
        },
        grep, 2);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(out);
    EXPECT_TRUE(seenBeforeEnd);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadBytes("out.txt"), "a.txt:2:word one\nb.txt:1:word two\n");
}

}  // namespace
