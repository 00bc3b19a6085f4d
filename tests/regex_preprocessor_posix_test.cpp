// The dictionary preprocessor through the built sjre, run through the shell: expand and the
// stages after it. Part of regex_preprocessor_test on Linux (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/CliRunner.h"

TEST(Sjre, ExpandAndExpandedStages) {
    CliResult r = RunTool("cli/sjre", {"expand", "--fuzzy", "1996"});
    EXPECT_EQ(r.Exit, 0);
    EXPECT_EQ(r.Out, "(1|１|一|①|Ⅰ|壱)(9|９|九|⑨|Ⅸ)(9|９|九|⑨|Ⅸ)(6|６|六|⑥|Ⅵ)\n");
    EXPECT_EQ(RunTool("cli/sjre", {"expand", "[abc"}).Out, "[abc\n");
    CliResult bad = RunTool("cli/sjre", {"expand", "--fuzzy", "[abc"});
    EXPECT_EQ(bad.Exit, 2);
    EXPECT_EQ(bad.Out, "error 5: 右ブラケット\"]\"が必要です\n");
    EXPECT_EQ(RunTool("cli/sjre", {"tree", "--fuzzy", "b"}).Out,
              "top: alt(alt(alt(8261-8261,8282-8282),0042-0042),0062-0062)\n"
              "leaves: 8261-8261 8282-8282 0042-0042 0062-0062\n");
}
