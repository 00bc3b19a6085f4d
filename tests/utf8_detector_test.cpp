// The rule that tells UTF-8 from Shift_JIS: its counts and the line of the first invalid byte.
// Runs on every system; the same rule on a few megabytes of generated Japanese prose (made by
// bench/make_prose, which only the Linux build has) is in utf8_detector_posix_test.cpp, part of the
// same test program on Linux.
#include <gtest/gtest.h>

#include <string>

#include "grep/Utf8Detector.h"

TEST(Utf8DetectorRule, CountsAndTheLineOfTheFirstInvalidByte) {
    const std::string kanji = "\xE4\xBC\x9A";  // 会
    std::string many;
    for (int i = 0; i < 2000; ++i) many += "3/15\t" + kanji + kanji + "\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool utf8;
        int64_t firstInvalidLine;
    } cases[] = {
        {"valid", many, true, 0},
        {"one Shift_JIS byte on line 3", "a\nb\n\x82" + many, true, 3},
        {"a character cut in two on line 2", "x\n\xE4\xBC\n" + many, true, 2},
        {"too few sequences", "a\n\x82\n" + kanji, false, 2},
        {"byte order mark", "\xEF\xBB\xBF\x82\x82", true, 0},  // the mark decides at once
        {"few valid, one invalid", "\xE4\xBC\x9A\x82", false, 1},
    };
    for (const Case& c : cases) {
        TUtf8Detector detector;
        detector.Feed(c.bytes);
        EXPECT_EQ(detector.IsUtf8(), c.utf8) << c.name;
        EXPECT_EQ(detector.FirstInvalidLine(), c.firstInvalidLine) << c.name;
    }
}
