// sjgrep's command line read by the library, without the tool: option errors in grep's words
// whatever getopt_long the C library brings (glibc's on Linux, MinGW's BSD one on Windows, which
// report a value given to an option that takes none as a missing one), the options that end the
// reading, and which patterns a search gets. Runs on every system; the same errors through the
// built tool are in sjgrep_options_test (Linux) and tests/windows_tools_test.sh (Windows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/SjgrepOptions.h"
#include "tests/TestSupport.h"

namespace {

// ParseSjgrepArguments on the arguments (the program's name first, as main has it).
SjgrepOptions Parse(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "sjgrep");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return ParseSjgrepArguments(static_cast<int>(arguments.size()), argv.data());
}

class SjgrepArgumentsTest : public TempDirTest {};

TEST_F(SjgrepArgumentsTest, OptionErrorsInGrepsWords) {
    struct Case {
        std::vector<std::string> Arguments;
        std::string Message;
        bool WithUsage;
    };
    const std::vector<Case> cases = {
        {{"-cQ", "1996", "a.scd"}, "invalid option -- 'Q'", true},
        {{"--count-all", "1996"}, "unrecognized option '--count-all'", true},
        {{"--files", "1996"},
         "option '--files' is ambiguous; possibilities: '--files-with-matches' "
         "'--files-without-match'",
         true},
        {{"--count=3", "1996"}, "option '--count' doesn't allow an argument", true},
        {{"--cou=3", "1996"}, "option '--count' doesn't allow an argument", true},
        {{"--invert-match=", "1996"}, "option '--invert-match' doesn't allow an argument", true},
        {{"1996", "-m"}, "option requires an argument -- 'm'", true},
        {{"1996", "--regexp"}, "option '--regexp' requires an argument", true},
        {{"1996", "--reg"}, "option '--regexp' requires an argument", true},
        {{"-m", "x", "1996"}, "invalid max count", false},
        {{"-A", "-1", "1996"}, "-1: invalid context length argument", false},
        {{"--binary-files=foo", "1996"}, "unknown binary-files type", false},
        {{"--color=sometimes", "1996"}, "invalid argument 'sometimes' for '--color'", true},
        {{"-f", "missing.txt"}, "missing.txt: No such file or directory", false},
        {{"-c"}, "no PATTERN given", true},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.Arguments);
            ADD_FAILURE() << c.Message << ": accepted";
        } catch (const ESjgrepUsage& e) {
            EXPECT_EQ(e.what(), c.Message);
            EXPECT_EQ(e.WithUsage, c.WithUsage) << c.Message;
        }
    }
}

// One command line after another in the same process, as getopt_long must be set back for.
TEST_F(SjgrepArgumentsTest, EachReadingStartsAfresh) {
    for (int round = 0; round < 3; ++round) {
        SjgrepOptions options = Parse({"-c", "-e", "a", "-e", "b", "x.scd", "-v"});
        EXPECT_EQ(options.Patterns, (std::vector<std::string>{"a", "b"})) << round;
        EXPECT_EQ(options.Files, (std::vector<std::string>{"x.scd"})) << round;
        EXPECT_TRUE(options.Invert) << round;
    }
    EXPECT_TRUE(Parse({"-q", "--help"}).Help);  // no PATTERN needed
}

// -f reads patterns as bytes, one a line; --bytes leaves them as they are, also where a pattern
// typed on the command line is taken in its raw form.
TEST_F(SjgrepArgumentsTest, PatternsOfFilesAreBytesAsTheyAre) {
    WriteBytes("p.txt", "\x89\xEF\r\nx\n");
    EXPECT_EQ(Parse({"--bytes", "-f", "p.txt", "-e", "y", "a.scd"}).Patterns,
              (std::vector<std::string>{"\x89\xEF", "x", "y"}));
    EXPECT_EQ(Parse({"-f", "p.txt"}).Files, (std::vector<std::string>{"-"}));
}

}  // namespace
