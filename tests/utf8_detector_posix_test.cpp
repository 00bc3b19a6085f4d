// The rule that tells UTF-8 from Shift_JIS, on real text of a few megabytes: Japanese prose
// saved as CP932 stays CP932 however its bytes happen to fall, and its UTF-8 twin is UTF-8
// even with a few bytes spoilt - but not with many. The prose comes from bench/make_prose, run
// through the shell. Part of utf8_detector_test on Linux (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "grep/Utf8Detector.h"
#include "platform/Cp932.h"
#include "tests/CliRunner.h"
#include "tests/TestSupport.h"

namespace {

class Utf8ProseTest : public TempDirTest {
  protected:
    static void SetUpTestSuite() {
        // A name of this process's own: ctest runs the tests of this suite side by side.
        std::string file = ::testing::TempDir() + "/utf8_prose_cp932." +
                           std::to_string(std::random_device{}()) + ".txt";
        std::string command = ShellQuote(std::string(SJ_BINARY_DIR) + "/bench/make_prose") + " " +
                              ShellQuote(file) + " 3";
        ASSERT_EQ(std::system(command.c_str()), 0);
        Prose = new std::string(ReadBytes(file));
        std::remove(file.c_str());
        ASSERT_GT(Prose->size(), 2'000'000u);
    }
    static void TearDownTestSuite() { delete Prose; }

    static TUtf8Detector Detect(const std::string& bytes) {
        TUtf8Detector detector;
        // In blocks, as a file is read.
        for (size_t at = 0; at < bytes.size() && !detector.Decided(); at += 65536)
            detector.Feed(std::string_view(bytes).substr(at, 65536));
        return detector;
    }

    static std::string* Prose;
};
std::string* Utf8ProseTest::Prose = nullptr;

// The UTF-8 twin with `count` bytes replaced by a Shift_JIS lead byte, spread over the text.
std::string Spoilt(std::string utf8, int count) {
    for (int i = 1; i <= count; ++i) {
        size_t at = utf8.size() / static_cast<size_t>(count + 1) * static_cast<size_t>(i);
        while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xF0) != 0xE0) ++at;
        if (at < utf8.size()) utf8[at] = '\x82';  // a lead byte of CP932 hiragana
    }
    return utf8;
}

}  // namespace

TEST_F(Utf8ProseTest, Cp932ProseIsNeverUtf8) {
    ASSERT_GT(Prose->size(), 2'000'000u);
    TUtf8Detector detector = Detect(*Prose);
    EXPECT_FALSE(detector.IsUtf8());
    // Accidental three-byte sequences stay far below the rule's share.
    EXPECT_LT(detector.LongSequences() * 2, detector.Invalids())
        << detector.LongSequences() << " sequences, " << detector.Invalids() << " invalid";
    // The same with each line on its own, as a stream is examined.
    size_t lineStart = 0;
    for (int line = 0; line < 2000 && lineStart < Prose->size(); ++line) {
        size_t end = Prose->find('\n', lineStart);
        if (end == std::string::npos) end = Prose->size();
        TUtf8Detector one = Detect(Prose->substr(lineStart, end - lineStart));
        EXPECT_TRUE(!one.IsUtf8() || one.Invalids() == 0) << "line " << line + 1;
        lineStart = end + 1;
    }
}

TEST_F(Utf8ProseTest, TheUtf8TwinIsUtf8WithAFewSpoiltBytesOnly) {
    const std::string utf8 = Cp932ToUtf8(*Prose);
    struct Case {
        int spoilt;
        bool utf8;
    } cases[] = {{0, true}, {1, true}, {10, true}, {1000, true}, {300000, false}};
    for (const Case& c : cases) {
        TUtf8Detector detector = Detect(Spoilt(utf8, c.spoilt));
        EXPECT_EQ(detector.IsUtf8(), c.utf8)
            << c.spoilt << " spoilt bytes: " << detector.LongSequences() << " sequences, "
            << detector.Invalids() << " invalid";
        EXPECT_EQ(detector.IsNearlyUtf8(), c.utf8 && c.spoilt > 0) << c.spoilt;
    }
}
