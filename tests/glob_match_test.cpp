// The GLOB matcher of --include / --exclude / --exclude-dir: a table of the rules and their
// corners with the answers fnmatch(glob, name, 0) of the C library gives in the C locale. Runs on
// every system; the comparison with fnmatch itself, row by row and on random GLOBs, is in
// glob_match_posix_test.cpp, part of the same test program on Linux.
#include <gtest/gtest.h>

#include "cli/GlobMatch.h"
#include "tests/GlobCases.h"

namespace {

TEST(GlobMatchTable, RulesAndCorners) {
    for (const GlobCase& c : GlobRulesAndCorners())
        EXPECT_EQ(GlobMatches(c.Glob, c.Name), c.Matches) << c.Glob << " " << c.Name;
}

}  // namespace
