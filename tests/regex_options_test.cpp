// The engine's compile options (regex/CompileOptions.h): literal text, ignored case and whole
// lines, read by the scanner and parser, with the dictionary passes and with several patterns
// one a line; and errors that point at the text as it was typed.
#include <gtest/gtest.h>

#include "grep/Grep.h"
#include "grep/LineMatcher.h"
#include "regex/RegExpError.h"
#include "tests/TestSupport.h"

namespace {

TRegExpOptions OptionsOf(const std::string& letters) {
    TRegExpOptions options;
    options.Literal = letters.find('F') != std::string::npos;
    options.IgnoreCase = letters.find('i') != std::string::npos;
    options.WholeLine = letters.find('x') != std::string::npos;
    return options;
}

// The matched texts of the line, "|" between them.
std::string Spans(TGrep& grep, const std::string& line) {
    TLineMatcher matcher(grep.CurrentDFAShared(), false);
    std::string spans;
    for (const TMatchSpan& span : matcher.Spans(line))
        spans += (spans.empty() ? "" : "|") + line.substr(span.Begin, span.End - span.Begin);
    return spans;
}

}  // namespace

TEST(CompileOptions, MatchesAsTheOptionsSay) {
    struct Case {
        const char* Options;  // F, i, x; z: with the fuzzy dictionary
        const char* Pattern;  // UTF-8; "\n" separates patterns
        const char* Line;
        const char* Spans;
    };
    const std::vector<Case> cases = {
        {"F", "a.c", "abc a.c", "a.c"},
        {"F", "(a|b)*", "a (a|b)*", "(a|b)*"},
        {"F", "\\x41", "A \\x41", "\\x41"},
        {"F", "表示", "表示", "表示"},  // the second byte of 表 is "\"
        {"F", "[", "a[b", "["},
        {"F", "a\nb.", "a b. b", "a|b."},
        {"Fz", "1.", "1. １. 1x", "1.|１."},
        {"i", "abc", "ABC aBc abc", "ABC|aBc|abc"},
        {"i", "ＡＢ", "ａｂ Ａｂ", "ａｂ|Ａｂ"},
        {"i", "αω", "ΑΩ", "ΑΩ"},
        {"i", "жё", "ЖЁ", "ЖЁ"},
        {"i", "[a-c]+", "xABCx", "ABC"},
        {"i", "[^a]", "aAb", "b"},
        {"i", "[X-c]", "_ x", "_|x"},
        {"i", "\\ア", "ア", "ア"},
        {"i", "\\ーabc", "ーABC", "ーABC"},  // the second byte of ー is "["
        {"Fi", "a.B", "A.b", "A.b"},
        {"iz", "abc", "ＡＢＣ abc", "ＡＢＣ|abc"},
        {"x", "ab", "ab", "ab"},
        {"x", "ab", "abc", ""},
        {"x", "^ab$", "ab", "ab"},
        {"x", "^ab", "ab", "ab"},
        {"x", "(^a|^b)b", "bb", "bb"},
        {"x", "a|b$", "b", "b"},
        {"x", "a|b", "ab", ""},
        {"x", "a\nb", "b", "b"},
        {"x", "a^b", "a^b", "a^b"},  // "^" inside stays the character
        {"x", "[0-9]+", "123", "123"},
        {"x", "[0-9]+", "123a", ""},
        {"Fx", "^a$", "^a$", "^a$"},
        {"Fx", "^a$", "a", ""},
        {"ix", "^ab$", "AB", "AB"},
        {"", "a\nb", "xaxb", "a|b"},
    };
    for (const Case& c : cases) {
        TGrep grep(nullptr);
        const std::string letters = c.Options;
        grep.Options = OptionsOf(letters);
        grep.SetUseFuzzyCharDic(letters.find('z') != std::string::npos);
        grep.SetRegExp(Sj(c.Pattern));
        EXPECT_EQ(Cp932ToUtf8(Spans(grep, Sj(c.Line))), c.Spans)
            << c.Options << " " << c.Pattern << " in " << c.Line;
    }
}

// The same text under other options is another compiled pattern.
TEST(CompileOptions, AreCachedWithTheText) {
    TGrep grep(nullptr);
    grep.SetRegExp("a.");
    EXPECT_EQ(Spans(grep, "a. ab"), "a.|ab");
    grep.Options.Literal = true;
    grep.SetRegExp("a.");
    EXPECT_EQ(Spans(grep, "a. ab"), "a.");
    grep.Options.Literal = false;
    grep.SetRegExp("a.");
    EXPECT_EQ(Spans(grep, "a. ab"), "a.|ab");
}

// Errors name the place in the text as typed, whatever the options.
TEST(CompileOptions, ErrorsPointAtTheTypedText) {
    struct Case {
        const char* Options;
        const char* Pattern;
        int32_t Place;
    };
    const std::vector<Case> cases = {
        {"i", "ア(b", 5},  // the end: ")" is missing
        {"i", "[ab", 4},    {"ix", "a)b", 2},
        {"x", "(a\nb)", 3},  // a line feed ends the pattern inside a group
        {"i", "[a\nb]", 3}, {"iz", "会議(", 6},
    };
    for (const Case& c : cases) {
        TGrep grep(nullptr);
        const std::string letters = c.Options;
        grep.Options = OptionsOf(letters);
        grep.SetUseFuzzyCharDic(letters.find('z') != std::string::npos);
        try {
            grep.SetRegExp(Sj(c.Pattern));
            ADD_FAILURE() << c.Pattern << " compiled";
        } catch (const ERegExpParser& e) {
            EXPECT_EQ(e.TypedPos, c.Place) << c.Options << " " << c.Pattern;
        }
    }
}
