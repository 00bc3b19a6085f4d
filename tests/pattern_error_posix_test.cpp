// Pattern errors through the built sjgrep and sjre, run through the shell: the caret under the
// place, and sjre's dump line with the limit it crossed. Part of pattern_error_test on Linux
// (tests/CMakeLists.txt); tests/windows_tools_test.sh compares the Windows tools with these.
#include <gtest/gtest.h>

#include <string>

#include "tests/CliRunner.h"

TEST(PatternError, ThroughTheTools) {
    CliResult sjgrep = RunTool("cli/sjgrep", {"--fuzzy", "--", "会議)", "/dev/null"}, true);
    EXPECT_EQ(sjgrep.Exit, 2);
    EXPECT_EQ(sjgrep.Out,
              "sjgrep: pattern error: The pattern has extra characters (character 3 of the "
              "pattern)\n  会議)\n      ^\n");

    // sjre keeps its dump line on standard output and names a limit it crossed.
    std::string big = "(a|b)*a";
    for (int i = 0; i < 20; ++i) big += "(a|b)";
    CliResult sjre = RunTool("cli/sjre", {"dfa", big}, true);
    EXPECT_EQ(sjre.Exit, 2);
    EXPECT_NE(sjre.Out.find("error 108: 正規表現が複雑すぎます\n"), std::string::npos);
    EXPECT_NE(sjre.Out.find("sjre: the pattern crosses the limit of DFA states (250000)\n"),
              std::string::npos)
        << sjre.Out;
}
