// Standard input as "-" on POSIX: a pipe put in place of descriptor 0; a raw argument is the
// argument's own bytes. Part of platform_test on Linux (tests/CMakeLists.txt).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/Arguments.h"
#include "platform/Files.h"
#include "tests/PlatformTestSupport.h"

// "-" is standard input: read as it is and left open for whoever owns it.
TEST_F(FilesTest, DashIsStandardInputAndStaysOpen) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_EQ(write(pipeEnds[1], "xyz", 3), 3);
    close(pipeEnds[1]);
    int savedStdin = dup(STDIN_FILENO);
    dup2(pipeEnds[0], STDIN_FILENO);
    close(pipeEnds[0]);
    std::string read;
    {
        TByteFile file("-");
        char buffer[8];
        size_t n;
        while ((n = file.BlockRead(buffer, sizeof buffer)) > 0) read.append(buffer, n);
        file.Close();
    }
    bool stillOpen = fcntl(STDIN_FILENO, F_GETFD) >= 0;
    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    EXPECT_EQ(read, "xyz");
    EXPECT_TRUE(stillOpen);
}

// The bytes typed are the bytes meant: raw CP932 and UTF-8 alike.
TEST(Arguments, ARawArgumentIsItsOwnBytes) {
    for (const char* argument : {"\x89\xEF", "\xE4\xBC\x9A", "a\x82", ""})
        EXPECT_EQ(RawArgument(argument), argument);
}
