// The file walker: the order of a tree and the GLOB rules. Runs on every system; links under -r
// and -R, loops and FIFOs, and the search of a tree on every core through the built sjgrep, are in
// file_walker_posix_test.cpp, part of the same test program on Linux.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cli/FileWalker.h"
#include "tests/FileWalkerTestSupport.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The walker joins names with the system's separator ("\\" on Windows) and keeps operands as
// typed: the cases are written with "/".
std::string WithSlashes(std::string names) {
    std::replace(names.begin(), names.end(), '\\', '/');
    return names;
}

TEST_F(FileWalkerTest, TreesInPathOrder) {
    for (const WalkCase& c : WalkCases()) {
        if (c.NeedsLinks) continue;
        const WalkResult result = Walk(c.Options, c.Operands);
        EXPECT_EQ(WithSlashes(result.Files), c.Files) << c.Name;
        EXPECT_EQ(WithSlashes(result.Warnings), c.Warnings) << c.Name;
    }
}

TEST_F(FileWalkerTest, NoOperandWalksTheCurrentFolderWithoutDotSlash) {
    fs::current_path("t/a");
    const WalkResult result = Walk({true, false, {}, {}}, {});
    EXPECT_EQ(WithSlashes(result.Files), "b/y.log\nx.txt\n");
}

}  // namespace
