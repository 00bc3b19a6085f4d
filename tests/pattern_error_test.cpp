// Pattern errors as the tools report them: the character position in the pattern as typed, the
// pattern and a caret under the place (full-width characters two columns wide), through the
// grep component (so --fuzzy's expansion is carried back). Runs on every system; the same through
// the built sjgrep and sjre is in pattern_error_posix_test.cpp, part of the same test program on
// Linux.
#include <gtest/gtest.h>

#include "cli/PatternErrorReport.h"
#include "grep/Grep.h"
#include "platform/Cp932.h"
#include "regex/RegExpError.h"

namespace {

// What sjgrep would print for the pattern, typed as UTF-8 (or raw CP932 with bytes).
std::string ReportFor(const std::string& typed, bool fuzzy, bool bytes) {
    TGrep grep(nullptr);
    try {
        grep.SetUseFuzzyCharDic(fuzzy);
        grep.SetRegExp(bytes ? typed : Utf8ToCp932(typed));
    } catch (const Exception& e) {
        return FormatPatternError("sjgrep", typed, bytes, e);
    }
    return "compiled";
}

}  // namespace

// The tests run under LC_ALL=C, so the messages are the English ones; the Japanese forms are
// the engine's own texts (tool_language_test).
TEST(PatternError, PositionAndCaretInThePatternAsTyped) {
    const std::string rightParen = "pattern error: A right (closing) parenthesis is needed";
    const std::string needChar =
        "pattern error: An ordinary character or a left parenthesis \"(\" is needed";
    const std::string extra = "pattern error: The pattern has extra characters";
    struct Case {
        const char* name;
        std::string typed;  // UTF-8, or CP932 with bytes
        bool fuzzy, bytes;
        std::string report;  // after "sjgrep: "
    } cases[] = {
        {"end of the pattern", "((((a", false, false,
         rightParen + " (character 6 of the pattern)\n  ((((a\n       ^\n"},
        {"the second star", "a**", false, false,
         needChar + " (character 3 of the pattern)\n  a**\n    ^\n"},
        {"after two full-width characters", "会議)", false, false,
         extra + " (character 3 of the pattern)\n  会議)\n      ^\n"},
        {"half-width kana are one column", "ｱｲ全)", false, false,
         extra + " (character 4 of the pattern)\n  ｱｲ全)\n      ^\n"},
        {"a range the wrong way round", "x[z-a]", false, false,
         "pattern error: Invalid character range (character 3 of the pattern)\n  x[z-a]\n"
         "    ^\n"},
        {"fuzzy: the place before the expansion", "ab)", true, false,
         extra + " (character 3 of the pattern)\n  ab)\n    ^\n"},
        {"fuzzy with Japanese", "会か)c", true, false,
         extra + " (character 3 of the pattern)\n  会か)c\n      ^\n"},
        {"fuzzy: an unclosed group at the end", "(1996", true, false,
         rightParen + " (character 6 of the pattern)\n  (1996\n       ^\n"},
        {"fuzzy: an error the preprocessor finds", "ab[c", true, false,
         "pattern error: A right bracket \"]\" is needed (character 5 of the pattern)\n  ab[c\n"
         "      ^\n"},
        {"bytes: the message and the pattern as text", Utf8ToCp932("会議)"), false, true,
         extra + " (character 3 of the pattern)\n  会議)\n      ^\n"},
        {"bytes and fuzzy", Utf8ToCp932("か*)"), true, true,
         extra + " (character 3 of the pattern)\n  か*)\n     ^\n"},
        {"bytes: a lone lead byte shows as the replacement character", "x\x82", false, true,
         "pattern error: Invalid double-byte character code. (character 2 of the pattern)\n  "
         "x\uFFFD\n"
         "   ^\n"},
        {"not UTF-8 without --bytes", Utf8ToCp932("会議"), false, false,
         "PATTERN is not valid UTF-8 (byte 1); give --bytes for a pattern in raw CP932\n"},
        {"UTF-8 cut off", "ab\xE4\xBC", false, false,
         "PATTERN is not valid UTF-8 (byte 3); give --bytes for a pattern in raw CP932\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReportFor(c.typed, c.fuzzy, c.bytes), "sjgrep: " + c.report) << c.name;
    }
}
