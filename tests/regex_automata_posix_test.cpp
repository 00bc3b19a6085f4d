// Automata through the built sjre, run through the shell: the NFA and DFA dumps and an error.
// Part of regex_automata_test on Linux (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/CliRunner.h"

TEST(Sjre, NfaAndDfaThroughTheTool) {
    CliResult nfa = RunTool("cli/sjre", {"nfa", "a*"});
    EXPECT_EQ(nfa.Exit, 0);
    EXPECT_EQ(nfa.Out, "0: eps>2\n1:\n2: eps>1 0061-0061>3\n3: eps>2\n");
    CliResult dfa = RunTool("cli/sjre", {"dfa", "--grep", "^abc"});
    EXPECT_EQ(dfa.Out,
              "0: 000A-000A>1\n1: 0061-0061>2\n2: 0062-0062>3\n3: 0063-0063>4\n4 A:\n"
              "literal: yes \"\\x0Aabc\"\n");
    CliResult bad = RunTool("cli/sjre", {"dfa", "(a"});
    EXPECT_EQ(bad.Exit, 2);
    EXPECT_EQ(bad.Out, "error 3: 右(閉じ)括弧が必要です\n");
}
