// Pattern reading through the built sjre, run through the shell: dumps and errors as UTF-8 with
// their exit statuses, usage errors on standard error. Part of regex_front_test on Linux
// (tests/CMakeLists.txt); tests/windows_tools_test.sh compares the Windows sjre with the Linux one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "regex/Messages.h"
#include "tests/CliRunner.h"

// --- through sjre ---

TEST(Sjre, PrintsDumpsAndErrorsAsUtf8WithExitCodes) {
    CliResult ok = RunTool("cli/sjre", {"tree", "[a-cb-d]"});
    EXPECT_EQ(ok.Exit, 0);
    EXPECT_EQ(ok.Out,
              "top: alt(alt(0061-0061,0062-0063),alt(0062-0063,0064-0064))\n"
              "leaves: 0061-0061 0062-0063 0064-0064\n");

    CliResult japanese = RunTool("cli/sjre", {"tokens", "漢"});
    EXPECT_EQ(japanese.Out, "tkChar 8ABF 3\ntkEnd 0000 3\n");

    CliResult bad = RunTool("cli/sjre", {"tokens", "ab[z-a]"});
    EXPECT_EQ(bad.Exit, 2);
    EXPECT_EQ(
        bad.Out,
        "tkChar 0061 2\ntkChar 0062 3\ntkLBracket 005B 4\nerror 7: 不正なキャラクタ範囲です\n");

    CliResult parse = RunTool("cli/sjre", {"tree", "a**"});
    EXPECT_EQ(parse.Exit, 2);
    EXPECT_EQ(parse.Out, "error 4: 普通の文字、または左括弧\"(\"が必要です\n");

    CliResult raw = RunTool("cli/sjre", {"tree", "--bytes", "--", "(ab"});
    EXPECT_EQ(raw.Exit, 2);
    EXPECT_EQ(raw.Out, std::string("error 4: ") + msg::RightParenNeeded + "\n");

    CliResult dashed = RunTool("cli/sjre", {"tokens", "--", "-"});
    EXPECT_EQ(dashed.Out, "tkChar 002D 2\ntkEnd 0000 2\n");
}

TEST(Sjre, UsageErrorsGoToStandardError) {
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {"parse", "a"}, {"tree"}, {"tree", "a", "b"}, {"tree", "-x", "a"}}) {
        CliResult r = RunTool("cli/sjre", args);
        EXPECT_EQ(r.Exit, 2);
        EXPECT_EQ(r.Out, "");
    }
    CliResult r = RunTool("cli/sjre", {"tree", "-x"}, true);
    EXPECT_NE(r.Out.find("sjre: unknown option \"-x\""), std::string::npos) << r.Out;
}
