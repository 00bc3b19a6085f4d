// Standard input as "-" on Windows: an anonymous pipe made the process's standard input handle
// (SetStdHandle). TByteFile reads it through a duplicate of its own, so closing the file leaves
// the process's handle open. A raw argument is the CP932 form of the characters typed. Part of
// platform_test in the Windows build (tests/WindowsTests.cmake).
#include <gtest/gtest.h>

#include <string>

#include "platform/Arguments.h"
#include "platform/Files.h"
#include "platform/windows/WindowsSupport.h"
#include "tests/PlatformTestSupport.h"

namespace {

// The process's standard input replaced by the read end of a pipe while it lives.
class PipedStandardInput {
  public:
    explicit PipedStandardInput(const std::string& bytes) : Saved(GetStdHandle(STD_INPUT_HANDLE)) {
        HANDLE writeEnd = nullptr;
        EXPECT_TRUE(CreatePipe(&ReadEnd, &writeEnd, nullptr, 0));
        DWORD written = 0;
        EXPECT_TRUE(
            WriteFile(writeEnd, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        CloseHandle(writeEnd);  // the reader sees the end after the bytes
        SetStdHandle(STD_INPUT_HANDLE, ReadEnd);
    }
    ~PipedStandardInput() {
        SetStdHandle(STD_INPUT_HANDLE, Saved);
        CloseHandle(ReadEnd);
    }
    PipedStandardInput(const PipedStandardInput&) = delete;
    PipedStandardInput& operator=(const PipedStandardInput&) = delete;

    HANDLE Handle() const { return ReadEnd; }

  private:
    HANDLE Saved;
    HANDLE ReadEnd = nullptr;
};

}  // namespace

// "-" is standard input: read as it is and left open for whoever owns it.
TEST_F(FilesTest, DashIsStandardInputAndStaysOpen) {
    PipedStandardInput input("xyz");
    std::string read;
    {
        TByteFile file("-");
        char buffer[8];
        size_t n;
        while ((n = file.BlockRead(buffer, sizeof buffer)) > 0) read.append(buffer, n);
        file.Close();
    }
    DWORD flags = 0;
    EXPECT_EQ(read, "xyz");
    EXPECT_TRUE(GetHandleInformation(input.Handle(), &flags));  // still open
}

// The command line holds characters: their raw form is CP932; what CP932 cannot hold stays.
TEST(Arguments, ARawArgumentIsTheCp932FormOfItsCharacters) {
    struct Case {
        const char* Given;  // UTF-8, as the command line arrives
        const char* Raw;
    } cases[] = {
        {"\xE4\xBC\x9A\xE8\xAD\xB0", "\x89\xEF\x8B\x63"},  // 会議
        {"abc", "abc"},
        {"\xEF\xBD\xB6", "\xB6"},                  // ｶ, half-width
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // 😀: no CP932 form
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(RawArgument(c.Given), c.Raw) << c.Given;
}
