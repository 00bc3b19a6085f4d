// The file walker's tree and its cases, shared by file_walker_test.cpp (every system) and
// file_walker_posix_test.cpp (the same tree with links, a loop and a FIFO, which only POSIX
// systems can make here).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/FileWalker.h"
#include "tests/TestSupport.h"

struct WalkResult {
    std::string Files;     // the visited names, one a line
    std::string Warnings;  // one a line
};

// Files in folders: "t" with "a/b", "c", and names whose byte order differs from their case
// order ("B.txt" before "a").
class FileWalkerTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        std::filesystem::create_directories("t/a/b");
        std::filesystem::create_directories("t/c");
        for (const char* file : {"t/top.txt", "t/a/x.txt", "t/a/b/y.log", "t/c/z.txt", "t/B.txt"})
            WriteBytes(file, "hit\n");
    }

    static WalkResult Walk(TWalkOptions options, const std::vector<std::string>& operands) {
        WalkResult result;
        TFileWalker walker(std::move(options),
                           [&](const std::string& text) { result.Warnings += text + "\n"; });
        walker.Walk(operands, [&](const std::string& name) { result.Files += name + "\n"; });
        return result;
    }
};

struct WalkCase {
    const char* Name;
    TWalkOptions Options;
    std::vector<std::string> Operands;
    std::string Files;
    std::string Warnings;
    bool NeedsLinks = false;  // only in the tree with links (file_walker_posix_test.cpp)
};

// Walks of the tree and what each visits and warns. With the links in place, the rows without
// NeedsLinks give the same: -r passes links and FIFOs by.
inline std::vector<WalkCase> WalkCases() {
    const TWalkOptions r{true, false, {}, {}};
    const TWalkOptions R{true, true, {}, {}};
    return {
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
         "",
         true},
        {"-R follows links and reports loops",
         R,
         {"t"},
         "t/B.txt\nt/a/b/y.log\nt/a/lnk.txt\nt/a/x.txt\nt/c/link/b/y.log\nt/c/link/lnk.txt\n"
         "t/c/link/x.txt\nt/c/z.txt\nt/dangling\nt/top.txt\n",
         "t/a/b/up: warning: recursive directory loop\n"
         "t/c/link/b/up: warning: recursive directory loop\n",
         true},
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
}
