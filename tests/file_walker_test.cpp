// The file walker: the order of a tree and the GLOB rules. Runs on every system; links under -r
// and -R, loops and FIFOs, and the search of a tree on every core through the built sjgrep, are in
// file_walker_posix_test.cpp, part of the same test program on Linux.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "cli/FileWalker.h"
#include "platform/Files.h"
#include "tests/FileWalkerTestSupport.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The walker names what it meets with the system's separator ("\\" on Windows).
std::string WithSystemSeparator(std::string names) {
    const char separator = JoinPath("a", "b")[1];
    std::replace(names.begin(), names.end(), '/', separator);
    return names;
}

TEST_F(FileWalkerTest, TreesInPathOrder) {
    for (const WalkCase& c : WalkCases()) {
        if (c.NeedsLinks) continue;
        const WalkResult result = Walk(c.Options, c.Operands);
        EXPECT_EQ(result.Files, WithSystemSeparator(c.Files)) << c.Name;
        EXPECT_EQ(result.Warnings, WithSystemSeparator(c.Warnings)) << c.Name;
    }
}

TEST_F(FileWalkerTest, NoOperandWalksTheCurrentFolderWithoutDotSlash) {
    fs::current_path("t/a");
    const WalkResult result = Walk({true, false, {}, {}}, {});
    EXPECT_EQ(result.Files, WithSystemSeparator("b/y.log\nx.txt\n"));
}

}  // namespace
