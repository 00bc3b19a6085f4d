// The dictionary preprocessor and the built-in fuzzy character dictionary. Runs on every system;
// the same through the built sjre is in regex_preprocessor_posix_test.cpp, part of the same test
// program on Linux.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "cli/SjreCommands.h"
#include "grep/Grep.h"
#include "grep/LineMatcher.h"
#include "platform/CommaText.h"
#include "platform/Cp932.h"
#include "regex/FuzzyCharDic.h"
#include "regex/Messages.h"
#include "regex/PreProcessor.h"
#include "regex/RegExpError.h"
#include "regex/WChar.h"
#include "tests/TestSupport.h"

namespace {

// Runs the preprocessor with only the built-in fuzzy dictionary switched on; the pattern goes in
// through Sj and the expansion comes back through Cp932ToUtf8, so the cases below can be written
// and compared in UTF-8.
std::string Fuzzy(const std::string& utf8Pattern) {
    TREPreProcessor p;
    p.UseFuzzyCharDic = true;
    p.FuzzyCharDicList.push_back(&BuiltInFuzzyCharDic);
    p.SetText(Sj(utf8Pattern));
    p.Process();
    return Cp932ToUtf8(p.ProcessedRegExp());
}

}  // namespace

TEST(FuzzyCharDic, HasAllGroupsAndEntries) {
    // The counts pin the table's shape: 144 groups and 574 entries in all, and the tests below
    // index groups up to 143 on the strength of this size.
    ASSERT_EQ(BuiltInFuzzyCharDic.size(), 144u);
    size_t entries = 0;
    for (const auto& group : BuiltInFuzzyCharDic) {
        entries += group.size();
        for (const auto& entry : group) EXPECT_FALSE(entry.empty());
    }
    EXPECT_EQ(entries, 574u);
}

TEST(FuzzyCharDic, LettersAreFullWidthCapitalSmallThenAscii) {
    for (int k = 0; k < 26; ++k) {
        // Group k holds the full-width capital at 0x8260 + k, the full-width small letter at
        // 0x8281 + k, then the ASCII capital and small letter; for k = 0 that is 0x8260, 0x8281,
        // 'A', 'a'. The order inside a group is checked too, since vectors compare element by
        // element.
        TDicGroup expected = {WCharToStr(static_cast<uint16_t>(0x8260 + k)),
                              WCharToStr(static_cast<uint16_t>(0x8281 + k)),
                              std::string(1, static_cast<char>('A' + k)),
                              std::string(1, static_cast<char>('a' + k))};
        EXPECT_EQ(BuiltInFuzzyCharDic[static_cast<size_t>(k)], expected) << "group " << k + 1;
    }
}

TEST(FuzzyCharDic, DigitsAndSymbolsHaveTheirExactCodes) {
    // The 45 groups that follow the 26 letter groups, at indexes 26 to 70, which the failure
    // messages number 27 to 71.
    const std::vector<std::vector<uint16_t>> groups27to71 = {
        {0x30, 0x824F, 0x97EB, 0x815A},
        {0x31, 0x8250, 0x88EA, 0x8740, 0x8754, 0x88EB},
        {0x32, 0x8251, 0x93F1, 0x8741, 0x8755, 0x93F3},
        {0x33, 0x8252, 0x8E4F, 0x8742, 0x8756, 0x8E51},
        {0x34, 0x8253, 0x8E6C, 0x8743, 0x8757},
        {0x35, 0x8254, 0x8CDC, 0x8744, 0x8758, 0x8CDE},
        {0x36, 0x8255, 0x985A, 0x8745, 0x8759},
        {0x37, 0x8256, 0x8EB5, 0x8746, 0x875A},
        {0x38, 0x8257, 0x94AA, 0x8747, 0x875B},
        {0x39, 0x8258, 0x8BE3, 0x8748, 0x875C},
        {0x8140, 0x20},
        {0x21, 0x8149},
        {0x22, 0x8168},
        {0x23, 0x8194},
        {0x24, 0x8190},
        {0x25, 0x8193},
        {0x26, 0x8195},
        {0x27, 0x8166},
        {0x28, 0x8169},
        {0x29, 0x816A},
        {0x2A, 0x8196},
        {0x2B, 0x817B},
        {0x2D, 0x815B, 0x817C, 0x8160, 0xB0, 0x815C, 0x815D},
        {0xA5, 0x8145},
        {0x2F, 0x815E},
        {0x3A, 0x8146},
        {0x3B, 0x8147},
        {0x3C, 0x8183},
        {0x3D, 0x8181},
        {0x3E, 0x8184},
        {0x3F, 0x8148},
        {0x40, 0x8197},
        {0x5B, 0x816D, 0x816B},
        {0x5C, 0x818F},
        {0x5D, 0x816E, 0x816C},
        {0x5E, 0x814F},
        {0x5F, 0x8151},
        {0x7B, 0x816F},
        {0x7C, 0x8162},
        {0x7D, 0x8170},
        {0x7E, 0x8150},
        {0x2C, 0xA4, 0x8141, 0x8143},
        {0xA1, 0x2E, 0x8142, 0x8144},
        {0x8175, 0x8177, 0xA2},
        {0x8176, 0x8178, 0xA3},
    };
    for (size_t g = 0; g < groups27to71.size(); ++g) {
        TDicGroup expected;
        for (uint16_t code : groups27to71[g]) expected.push_back(WCharToStr(code));
        EXPECT_EQ(BuiltInFuzzyCharDic[26 + g], expected) << "group " << 27 + g;
    }
}

TEST(FuzzyCharDic, KanaGroupsSpellSoundMarksAndSmallVowels) {
    // Entries may be longer than one character, so a group can hold spelled-out variants of a
    // single character as separate entries.
    EXPECT_EQ(BuiltInFuzzyCharDic[72],
              (TDicGroup{Sj("が"), Sj("ガ"), "\xB6\xDE", "\x82\xA9\x81J", "\x83J\x81J"}));
    EXPECT_EQ(BuiltInFuzzyCharDic[85].size(), 9u);
    EXPECT_EQ(BuiltInFuzzyCharDic[85][5], "\x83\x94\x83@");  // ヴァ
    EXPECT_EQ(BuiltInFuzzyCharDic[138], (TDicGroup{Sj("わ"), Sj("ワ"), Sj("ﾜ"), Sj("ゎ"), Sj("ヮ"),
                                                   Sj("うぁ"), Sj("ウァ"), Sj("ｳｧ")}));
    // The last two groups have two entries each.
    EXPECT_EQ(BuiltInFuzzyCharDic[142], (TDicGroup{"\xDE", "\x81J"}));
    EXPECT_EQ(BuiltInFuzzyCharDic[143], (TDicGroup{"\xDF", "\x81K"}));
}

// The table the program uses is the readable source file, line by line: a group edited there
// is the group searched.
TEST(FuzzyCharDic, IsTheReadableSourceFile) {
    // Opened in binary so that a trailing '\r' is stripped below by hand, and CRLF and LF files
    // read the same on every system.
    std::ifstream in(std::string(SJ_SOURCE_DIR) + "/regex/FuzzyChars.txt", std::ios::binary);
    ASSERT_TRUE(in) << "regex/FuzzyChars.txt";
    TDictionary fromSource;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines and lines that begin with "# " are skipped; rfind at position 0 is a prefix
        // test, so a line such as "#x" would still count as a group.
        if (line.empty() || line.rfind("# ", 0) == 0) continue;
        // Each remaining line is one group, converted to CP932 before it is split on commas, so
        // its entries compare byte for byte with the built-in table.
        fromSource.push_back(SplitCommaText(Utf8ToCp932(line)));
    }
    // The sizes are compared first so that the indexed loop cannot run past the end of the
    // built-in table.
    ASSERT_EQ(fromSource.size(), BuiltInFuzzyCharDic.size());
    for (size_t g = 0; g < fromSource.size(); ++g)
        EXPECT_EQ(fromSource[g], BuiltInFuzzyCharDic[g]) << "group " << g + 1;
    // Every entry is in one group only: a second one could never be reached from it.
    std::map<std::string, size_t> groupOf;
    for (size_t g = 0; g < fromSource.size(); ++g) {
        for (const std::string& entry : fromSource[g]) {
            // Empty entries may repeat, since an empty entry never matches.
            if (entry.empty()) continue;
            // emplace leaves an existing key at its first group, so the message can name both
            // groups that hold the entry.
            auto [it, added] = groupOf.emplace(entry, g);
            EXPECT_TRUE(added) << Cp932ToUtf8(entry) << " in groups " << it->second + 1 << " and "
                               << g + 1;
        }
    }
}

// Each variant typed finds every other one of its group: the groups work both ways.
TEST(FuzzyCharDic, GroupsWorkBothWays) {
    // Every string in a group must find every other one, including mixed forms such as "2〇00".
    const std::vector<std::vector<std::string>> groups = {
        {"3か月", "3ヶ月", "3ヵ月", "３カ月"},
        {"わ", "ゎ", "ヮ", "ワ"},
        {"データ", "デ－タ", "デ-タ", "デ―タ", "デ‐タ", "デｰタ", "デ～タ"},
        {"2000", "二〇〇〇", "２０００", "2〇00"},
    };
    for (const auto& group : groups) {
        for (const std::string& typed : group) {
            TGrep grep(nullptr);
            grep.SetUseFuzzyCharDic(true);
            grep.SetRegExp(Sj(typed));
            for (const std::string& other : group) {
                // A new matcher on the grep's current shared DFA for each line tested.
                TLineMatcher matcher(grep.CurrentDFAShared(), false);
                EXPECT_TRUE(matcher.HasMatch(Sj(other))) << typed << " should find " << other;
            }
        }
    }
}

// Operators, brackets and unescaped "$" or "." pass through unchanged, while an escape joins in by
// its code ("\x41" expands like "a"). "ヴァ" is taken whole but "うぁ" goes one character at a time,
// because the first group that matches wins rather than the longest entry.
TEST(PreProcessor, FuzzyExpansions) {
    struct Case {
        const char* pattern;
        const char* expanded;
    } cases[] = {
        {"1996", "(1|１|一|①|Ⅰ|壱)(9|９|九|⑨|Ⅸ)(9|９|九|⑨|Ⅸ)(6|６|六|⑥|Ⅵ)"},
        {"a*", "(Ａ|ａ|A|a)*"},
        {"[abc]d", "[abc](Ｄ|ｄ|D|d)"},
        {"[^a]", "[^a]"},
        {"か゛", "(が|ガ|ｶﾞ|か゛|カ゛)"},
        {"か", "(か|カ|ｶ|ヵ|ヶ)"},
        {"a\\.b", "(Ａ|ａ|A|a)(｡|\\.|。|．)(Ｂ|ｂ|B|b)"},
        {"\\x41", "(Ａ|ａ|A|a)"},
        {"漢", "漢"},
        {"(ab)", "((Ａ|ａ|A|a)(Ｂ|ｂ|B|b))"},
        {"ヴァ", "(ば|バ|ﾊﾞ|は゛|ハ゛|ヴァ|う゛ぁ|ウ゛ァ|ｳﾞｧ)"},
        {"ヴア", "(ぶ|ブ|ﾌﾞ|ふ゛|フ゛|ヴ|ウ゛|う゛|ｳﾞ)(あ|ア|ｱ|ぁ|ァ|ｧ)"},
        {"うぁ", "(う|ウ|ｳ|ぅ|ゥ|ｩ)(あ|ア|ｱ|ぁ|ァ|ｧ)"},
        {"わ", "(わ|ワ|ﾜ|ゎ|ヮ|うぁ|ウァ|ｳｧ)"},
        {"ー", "(-|ー|－|～|ｰ|―|‐)"},
        {"-", "(-|ー|－|～|ｰ|―|‐)"},
        {"ず", "(ず|ズ|ｽﾞ|す゛|ス゛|づ|ヅ|ﾂﾞ|つ゛|ツ゛)"},
        {"\\$", "(\\$|＄)"},
        {"\\\\", "(\\\\|￥)"},
        {"$.", "$."},
        {"\"", "(\"|”)"},
        {",", "(,|､|、|，)"},
        {" ", "(　| )"},
        {"a|[x-z]+?", "(Ａ|ａ|A|a)|[x-z]+?"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Fuzzy(c.pattern), c.expanded) << c.pattern;
}

// In the first dictionary the "xy" group comes before the "x" group, and the second dictionary's
// "x" is only reached if the first has no match.
TEST(PreProcessor, FirstDictionaryGroupAndEntryWinWithinOneRun) {
    TDictionary first = {{"xy", "z"}, {"x", "w"}};
    TDictionary second = {{"x", "SECOND"}};
    TREPreProcessor p;
    p.UseSynonymDic = true;
    p.SynonymDicList = {&first, &second};
    struct Case {
        const char* pattern;
        const char* expanded;
    } cases[] = {
        {"xy", "(xy|z)"},        // the first group matches before the shorter entry of the second
        {"x", "(x|w)"},          // the first dictionary with a match answers
        {"xxy", "(x|w)(xy|z)"},  // tried at every token from left to right
        {"x(y)", "(x|w)(y)"},    // an entry cannot span an operator
        {"[xy]", "[xy]"},        // nor match inside brackets
        {"\\x78y", "(xy|z)"},    // an escape takes part by its code
        {"x*y", "(x|w)*y"},
    };
    // One preprocessor serves every case; each SetText and Process pair replaces the previous
    // result.
    for (const auto& c : cases) {
        p.SetText(c.pattern);
        p.Process();
        EXPECT_EQ(p.ProcessedRegExp(), c.expanded) << c.pattern;
    }
}

TEST(PreProcessor, EmptyEntriesNeverMatchButStayAlternatives) {
    // "a" matches the group's second entry, yet the expansion lists every entry, the empty one as
    // an empty alternative, and escapes the "." in "b.c" so that it stays a literal.
    TDictionary dic = {{"", "a", "b.c"}};
    TREPreProcessor p;
    p.UseSynonymDic = true;
    p.SynonymDicList = {&dic};
    p.SetText("a");
    p.Process();
    EXPECT_EQ(p.ProcessedRegExp(), "(|a|b\\.c)");
}

// The switches are turned on one at a time on a single preprocessor, each step building on the
// settings of the one before.
TEST(PreProcessor, PassesSwitchesAndErrors) {
    TREPreProcessor p;
    p.FuzzyCharDicList.push_back(&BuiltInFuzzyCharDic);
    p.SetText("[abc");
    p.Process();
    EXPECT_EQ(p.ProcessedRegExp(), "[abc");  // both off: not even scanned

    p.UseSynonymDic = true;
    p.SetText("ab|c");
    p.Process();
    EXPECT_EQ(p.ProcessedRegExp(), "ab|c");  // empty synonym list copies the pattern

    // The entry "\d" is literal text: the synonym pass writes it escaped, so the fuzzy pass sees a
    // backslash and a "d" rather than a class.
    p.UseFuzzyCharDic = true;
    TDictionary words = {{"ab", "\\d"}};
    p.SynonymDicList = {&words};
    p.SetText("ab");
    p.Process();
    // The fuzzy pass works on the synonym result, brackets and escapes included.
    EXPECT_EQ(Cp932ToUtf8(p.ProcessedRegExp()), "((Ａ|ａ|A|a)(Ｂ|ｂ|B|b)|(\\\\|￥)(Ｄ|ｄ|D|d))");

    p.SetText("[abc");
    try {
        p.Process();
        FAIL();
    } catch (const ERegExpParser& e) {
        EXPECT_STREQ(e.what(), msg::RightBracketNeeded);
        // Positions count from 1, so 5 is one past the end of the 4-character "[abc", where the
        // missing "]" is noticed.
        EXPECT_EQ(e.ErrorPos, 5);
    }
    // A failed Process leaves the processed pattern empty rather than keeping the previous result.
    EXPECT_EQ(p.ProcessedRegExp(), "");
}

TEST(PreProcessor, TokensCoverTheWholeText) {
    TREPreProcessor p;
    p.UseSynonymDic = true;
    p.SetText("a[b-c]\\.");
    p.Process();
    const auto& tokens = p.TokenList();
    // The brackets are tokens of their own, so "[b-c]" gives three tokens with the range at index
    // 2, and the escaped dot at index 4 carries the code '.'.
    ASSERT_EQ(tokens.size(), 6u);
    int32_t expectedStart = 1;
    // Each token's EndPos is the next one's StartPos; the loop stops before tkEnd, leaving 9, one
    // past the 8-character text.
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        EXPECT_EQ(tokens[i].StartPos, expectedStart);
        expectedStart = tokens[i].EndPos;
    }
    EXPECT_EQ(expectedStart, 9);
    EXPECT_EQ(tokens[2].Token, tkCharRange);
    EXPECT_EQ(tokens[4].CharCode, '.');
    EXPECT_EQ(tokens.back().Token, tkEnd);
}
