// Pattern reading: characters and escapes, scanner, parse tree and parser, as tables of
// pattern -> dump and pattern -> error, through the library. Runs on every system; the same
// through the built sjre is in regex_front_posix_test.cpp, part of the same test program on Linux.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "cli/SjreCommands.h"
#include "platform/Exceptions.h"
#include "regex/Dump.h"
#include "regex/Messages.h"
#include "regex/Parser.h"
#include "regex/RegExpError.h"
#include "regex/Scanner.h"
#include "regex/WChar.h"
#include "tests/TestSupport.h"

namespace {

// Parser errors are appended as "error <pos>: <message>". Output written before the error, such as
// earlier tokens, stays in front of it.
std::string Dump(const std::string& command, const std::string& pattern) {
    TSjreOptions options;
    options.Command = command;
    std::string out;
    try {
        RunSjreCommand(options, pattern, out);
    } catch (const ERegExpParser& e) {
        out += "error " + std::to_string(e.ErrorPos) + ": " + e.what() + "\n";
    }
    return out;
}

// position is the ErrorPos the error reports. It is 1-based and points just past what was read, so
// "[z-a]" gives 5 after reading z-a.
struct ErrorCase {
    const char* pattern;
    const char* message;
    int32_t position;
};

// Only the end of the output is compared, so tokens printed before the error do not matter. The
// size assertion keeps substr in range when the output is too short.
void ExpectError(const std::string& command, const ErrorCase& c) {
    std::string out = Dump(command, c.pattern);
    std::string expected = "error " + std::to_string(c.position) + ": " + c.message + "\n";
    ASSERT_GE(out.size(), expected.size()) << c.pattern;
    EXPECT_EQ(out.substr(out.size() - expected.size()), expected) << c.pattern;
}

}  // namespace

// --- characters and escapes ---

TEST(WChar, ReadsOneAndTwoByteCharacters) {
    // Indexes are 1-based. Reading past the end, or at index 0, returns 0 and leaves the index
    // unchanged. A two-byte character advances the index by 2. UnGetWChar steps back to the
    // character's first byte, whether it starts after the character or inside it, and at 1 it
    // stays.
    int32_t i = 1;
    EXPECT_EQ(GetWChar("", i), 0);
    EXPECT_EQ(i, 1);
    i = 0;
    EXPECT_EQ(GetWChar("a", i), 0);
    EXPECT_EQ(i, 0);
    std::string a = "\x82\xA0";  // あ
    i = 1;
    EXPECT_EQ(GetWChar(a, i), 0x82A0);
    EXPECT_EQ(i, 3);
    UnGetWChar(a, i);
    EXPECT_EQ(i, 1);
    i = 2;
    UnGetWChar(a, i);
    EXPECT_EQ(i, 1);
    UnGetWChar(a, i);
    EXPECT_EQ(i, 1);
    // A lead byte 0x88 with no trail byte after it is reported at its own position, 2.
    i = 2;
    try {
        GetWChar("\x41\x88", i);
        FAIL();
    } catch (const ERegExpParser& e) {
        EXPECT_STREQ(e.what(), msg::BadDoubleByteChar);
        EXPECT_EQ(e.ErrorPos, 2);
    }
}

// Whether a byte is a trail byte depends on pairing from the start of a run of lead bytes, using
// 1-based positions. Bytes 1 and 3 are leads, bytes 2 and 4 are trails, so stepping back from 5
// lands on 3.
TEST(WChar, TrailBytesPairUpFromTheStartOfALeadRun) {
    // 0x82 0x82 0x82 0x41: the run pairs up as (82 82) then 82 41.
    std::string s = "\x82\x82\x82\x41";
    EXPECT_FALSE(IsTrailByte(s, 1));
    EXPECT_TRUE(IsTrailByte(s, 2));
    EXPECT_FALSE(IsTrailByte(s, 3));
    EXPECT_TRUE(IsTrailByte(s, 4));
    int32_t i = 5;
    UnGetWChar(s, i);
    EXPECT_EQ(i, 3);
}

// Each case starts at index 2, just past the backslash. \x reads up to four hex digits, so
// "\x12345" stops after 1234 at index 7. Octal reads up to six digits: 123456 octal is
// 32768+8192+1536+256+40+6 = 42798, which is 0xA72E. \8 is not octal and stands for '8', as
// unknown letters stand for themselves. A two-byte character after the backslash is one code and
// ends at index 4.
TEST(WChar, EscapesDecodeAsTheTableSays) {
    struct Case {
        const char* text;
        uint16_t code;
        int32_t indexAfter;
    } cases[] = {
        {"\\x41", 0x41, 5},      {"\\x12345", 0x1234, 7},
        {"\\101", 0x41, 5},      {"\\0", 0, 3},
        {"\\177777", 0xFFFF, 8}, {"\\1234567", 0xA72E, 8},
        {"\\8", '8', 3},         {"\\q", 'q', 3},
        {"\\.", '.', 3},         {"\\\\", '\\', 3},
        {"\\b", 8, 3},           {"\\n", 10, 3},
        {"\\r", 13, 3},          {"\\t", 9, 3},
        {"\\xfF", 0xFF, 5},      {"\\\x83\x5C", 0x835C, 4},
    };
    for (const Case& c : cases) {
        int32_t i = 2;
        EXPECT_EQ(GetEscapedWChar(c.text, i), c.code) << c.text;
        EXPECT_EQ(i, c.indexAfter) << c.text;
    }
}

// "\xg" fails at 4, after the bad digit, and a bare "\x" fails at 3. Octal 200000 is above 0xFFFF
// and fails after all six digits. A lone trailing backslash fails at 2.
TEST(WChar, BadEscapesReportTheirPlace) {
    ErrorCase cases[] = {
        {"\\xg", msg::BadHexCode, 4},
        {"\\x", msg::BadHexCode, 3},
        {"\\200000", msg::BadOctalCode, 8},
        {"\\", msg::CharNeededAfterBackslash, 2},
    };
    for (const ErrorCase& c : cases) {
        int32_t i = 2;
        try {
            GetEscapedWChar(c.pattern, i);
            ADD_FAILURE() << c.pattern;
        } catch (const ERegExpParser& e) {
            EXPECT_STREQ(e.what(), c.message) << c.pattern;
            EXPECT_EQ(e.ErrorPos, c.position) << c.pattern;
        }
    }
}

// A code whose high byte leads a two-byte character is spelled as two bytes. Otherwise only the
// low byte is written, so 0x4142 gives "B". QuoteMetaChars escapes the characters ^ ( | ) + * ? .
// [ ] $ and backslash, but leaves -, { and } alone. It never escapes a trail byte, and a dangling
// lead byte throws. The digit helpers return -1 for anything outside their digits, including a
// two-byte code.
TEST(WChar, SpellsCodesAndQuotesMetacharacters) {
    EXPECT_EQ(WCharToStr(0x82A0), "\x82\xA0");
    EXPECT_EQ(WCharToStr(0x41), "A");
    EXPECT_EQ(WCharToStr(0x4142), "B");
    EXPECT_EQ(QuoteMetaChars("a.b*c"), "a\\.b\\*c");
    EXPECT_EQ(QuoteMetaChars("[x]"), "\\[x\\]");
    EXPECT_EQ(QuoteMetaChars("a-z{1}"), "a-z{1}");
    EXPECT_EQ(QuoteMetaChars("^(|)+*?.[]$\\"), "\\^\\(\\|\\)\\+\\*\\?\\.\\[\\]\\$\\\\");
    EXPECT_EQ(QuoteMetaChars("\x83\x5C"), "\x83\x5C");  // ソ: its trail byte is the backslash byte
    EXPECT_EQ(QuoteMetaChars(""), "");
    EXPECT_THROW(QuoteMetaChars("a\x88"), ERegExpParser);
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('g'), -1);
    EXPECT_EQ(HexDigitValue(0x8250), -1);
    EXPECT_EQ(OctDigitValue('7'), 7);
    EXPECT_EQ(OctDigitValue('8'), -1);
}

// 70000 a's plus the two bytes of "\x" end at 70002, and the 1-based position just past them is
// 70003. That needs more than 16 bits.
TEST(WChar, ErrorPositionsAboveSixtyFiveThousandStayWhole) {
    std::string pattern(70000, 'a');
    pattern += "\\x";
    try {
        TREParser parser(pattern);
        parser.Run();
        FAIL();
    } catch (const ERegExpParser& e) {
        EXPECT_EQ(e.ErrorPos, 70003);
    }
}

// --- scanner ---

TEST(Scanner, TokenDumps) {
    // Each token line gives the token name, its code in hex and the 1-based position just past the
    // token. Inside brackets, a range is one tkCharRange, and an escaped ] is a tkChar. A "-" at
    // either end is a plain character, as are "[" and "^" after the first place. A "]" right after
    // "[" closes the class. The empty pattern gives tkEnd at 1.
    struct Case {
        const char* pattern;
        const char* dump;
    } cases[] = {
        {"ab|c*",
         "tkChar 0061 2\ntkChar 0062 3\ntkUnion 007C 4\ntkChar 0063 5\ntkStar 002A 6\ntkEnd 0000 "
         "6\n"},
        {"[^a-z\\]]x",
         "tkNegLBracket 005B 3\ntkCharRange 0061-007A 6\ntkChar 005D 8\ntkRBracket 005D 9\ntkChar "
         "0078 10\n"
         "tkEnd 0000 10\n"},
        {"[a-]",
         "tkLBracket 005B 2\ntkChar 0061 3\ntkChar 002D 4\ntkRBracket 005D 5\ntkEnd 0000 5\n"},
        {"[]a]",
         "tkLBracket 005B 2\ntkRBracket 005D 3\ntkChar 0061 4\ntkRBracket 005D 5\ntkEnd 0000 5\n"},
        {"[-a]",
         "tkLBracket 005B 2\ntkChar 002D 3\ntkChar 0061 4\ntkRBracket 005D 5\ntkEnd 0000 5\n"},
        {"[a^]",
         "tkLBracket 005B 2\ntkChar 0061 3\ntkChar 005E 4\ntkRBracket 005D 5\ntkEnd 0000 5\n"},
        {"[a-a]", "tkLBracket 005B 2\ntkCharRange 0061-0061 5\ntkRBracket 005D 6\ntkEnd 0000 6\n"},
        {"[[]", "tkLBracket 005B 2\ntkChar 005B 3\ntkRBracket 005D 4\ntkEnd 0000 4\n"},
        {"[\\x30-\\x39]",
         "tkLBracket 005B 2\ntkCharRange 0030-0039 11\ntkRBracket 005D 12\ntkEnd 0000 12\n"},
        {"\\(", "tkChar 0028 3\ntkEnd 0000 3\n"},
        {"\\x28", "tkChar 0028 5\ntkEnd 0000 5\n"},
        {"\\0", "tkChar 0000 3\ntkEnd 0000 3\n"},
        {"\x5B\x8A\xBF\x5D",
         "tkLBracket 005B 2\ntkChar 8ABF 4\ntkRBracket 005D 5\ntkEnd 0000 5\n"},  // [漢]
        {"().+?^$",
         "tkLPar 0028 2\ntkRPar 0029 3\ntkDot 002E 4\ntkPlus 002B 5\ntkQMark 003F 6\n"
         "tkLineHead 005E 7\ntkLineTail 0024 8\ntkEnd 0000 8\n"},
        {"", "tkEnd 0000 1\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dump("tokens", c.pattern), c.dump) << c.pattern;
}

TEST(Scanner, Errors) {
    ErrorCase cases[] = {
        {"[z-a]", msg::BadCharRange, 5},      {"[abc", msg::RightBracketNeeded, 5},
        {"[", msg::RightBracketNeeded, 2},    {"[^", msg::RightBracketNeeded, 3},
        {"[a-", msg::RightBracketNeeded, 4},  {"[a", msg::RightBracketNeeded, 3},
        {"a\x88", msg::BadDoubleByteChar, 2},
    };
    for (const auto& c : cases) ExpectError("tokens", c);
}

// After an error inside brackets, the scanner still reports InBracket. SetText clears that, so
// "abc" scans as three plain characters. tkEnd repeats on later calls, and the position stays at
// 4.
TEST(Scanner, SetTextAfterAnErrorInsideBracketsStartsAfresh) {
    TREScanner scanner("[abc");
    EXPECT_THROW(while (scanner.GetToken() != tkEnd){}, ERegExpParser);
    EXPECT_TRUE(scanner.InBracket());
    scanner.SetText("abc");
    EXPECT_EQ(scanner.GetToken(), tkChar);
    EXPECT_EQ(scanner.GetToken(), tkChar);
    EXPECT_EQ(scanner.GetToken(), tkChar);
    EXPECT_EQ(scanner.GetToken(), tkEnd);
    EXPECT_EQ(scanner.GetToken(), tkEnd);
    EXPECT_EQ(scanner.Position(), 4);
}

// --- parse tree ---

TEST(ParseTree, InterningAndSpecialNodes) {
    // Equal ranges are interned into one leaf. MakeLeafIfValid refuses low above high. Line-head
    // nodes are never shared and do not join LeafList, so the two leaves counted are 0061 and
    // 0004.
    TREParseTree tree;
    EXPECT_EQ(tree.MakeLeaf(0x61, 0x61), tree.MakeLeaf(0x61, 0x61));
    EXPECT_EQ(tree.LeafList().size(), 1u);
    EXPECT_EQ(tree.MakeLeafIfValid(5, 4), nullptr);
    EXPECT_EQ(tree.MakeLeafIfValid(4, 4)->Low, 4);
    RE_Node_t* h1 = tree.MakeLineHeadNode('^');
    RE_Node_t* h2 = tree.MakeLineHeadNode('^');
    EXPECT_NE(h1, h2);
    EXPECT_EQ(tree.LeafList().size(), 2u);
    tree.Clear();
    EXPECT_TRUE(tree.LeafList().empty());
    EXPECT_TRUE(tree.NodeList().empty());
    EXPECT_EQ(tree.TopNode, nullptr);

    // "." covers 0001-FCFC without LF and CR. That takes three leaves joined by two alt nodes.
    tree.TopNode = tree.MakeAnyCharNode();
    EXPECT_EQ(
        DumpTree(tree),
        "top: alt(alt(0001-0009,000B-000C),000E-FCFC)\nleaves: 000B-000C 0001-0009 000E-FCFC\n");
    EXPECT_EQ(tree.NodeList().size(), 2u);
}

// MakeLeavesDisjoint cuts overlapping leaves at each other's ends and turns each such leaf into an
// alt of its pieces, sharing the common piece. For example, a-c and b-d cut into a, b-c and d, so
// a-c becomes alt(a, b-c) and b-d becomes alt(b-c, d). Adjacent or disjoint ranges stay whole.
TEST(ParseTree, SplitsOverlapsByCase) {
    struct Case {
        uint16_t lowA, highA, lowB, highB;
        const char* first;   // what the first range reads as afterwards
        const char* second;  // and the second
        const char* leaves;
    } cases[] = {
        // A contains B
        {'a', 'e', 'c', 'c', "alt(alt(0061-0062,0063-0063),0064-0065)", "0063-0063",
         "leaves: 0063-0063 0061-0062 0064-0065\n"},
        // same start
        {'a', 'c', 'a', 'e', "0061-0063", "alt(0061-0063,0064-0065)",
         "leaves: 0061-0063 0064-0065\n"},
        // same end
        {'a', 'e', 'c', 'e', "alt(0061-0062,0063-0065)", "0063-0065",
         "leaves: 0063-0065 0061-0062\n"},
        // crossing
        {'a', 'c', 'b', 'd', "alt(0061-0061,0062-0063)", "alt(0062-0063,0064-0064)",
         "leaves: 0061-0061 0062-0063 0064-0064\n"},
        {0, 5, 0, 9, "0000-0005", "alt(0000-0005,0006-0009)", "leaves: 0000-0005 0006-0009\n"},
        {0xFFF0, 0xFFFF, 0xFFF8, 0xFFFF, "alt(FFF0-FFF7,FFF8-FFFF)", "FFF8-FFFF",
         "leaves: FFF8-FFFF FFF0-FFF7\n"},
        // disjoint and adjacent ranges stay
        {'a', 'b', 'c', 'd', "0061-0062", "0063-0064", "leaves: 0061-0062 0063-0064\n"},
    };
    for (const auto& c : cases) {
        TREParseTree tree;
        RE_Node_t* a = tree.MakeLeaf(c.lowA, c.highA);
        RE_Node_t* b = tree.MakeLeaf(c.lowB, c.highB);
        tree.MakeLeavesDisjoint();
        EXPECT_EQ(DumpNode(a), c.first) << c.first;
        EXPECT_EQ(DumpNode(b), c.second) << c.second;
        // With no top node, the dump's first line carries no tree, and only the leaves line after
        // the first newline is compared.
        tree.TopNode = nullptr;
        EXPECT_EQ(DumpTree(tree).substr(DumpTree(tree).find('\n') + 1), c.leaves) << c.first;
    }
}

// A null piece is a consistency error: a general Exception with ParseTreeFatal, not a pattern
// error.
TEST(ParseTree, ConvertingWithAnEmptyPieceIsAConsistencyError) {
    TREParseTree tree;
    RE_Node_t* leaf = tree.MakeLeaf(1, 2);
    try {
        tree.ConvertLeafToUnion(leaf, nullptr, leaf);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), msg::ParseTreeFatal);
        EXPECT_EQ(dynamic_cast<const ERegExpParser*>(&e), nullptr);
    }
}

// Validate holds for the trees parsed from every kind of pattern, under every compile option,
// and names each fault made in one.
TEST(ParseTree, ValidateHoldsAndNamesABrokenInvariant) {
    // The patterns cover alternation, repeats, anchors, negated and overlapping classes, a class
    // that leaves nothing, a two-byte character, braces, a named class and \w. Each one is tried
    // under the default, caseless, literal and whole-line options.
    const char* patterns[] = {
        "",          "a|b|c",  "a+b*c?",       "^a$",          "[^acb]",
        ".[^a]",     "(ab)+",  "a{2,4}",       "[a-cb-d]x|y.", "[^\\x01-\\xFFFF]",
        "\x8A\xBF+", "(^|x)$", "[[:alpha:]]z", "A\\w+"};
    TRegExpOptions caseless, literal, whole;
    caseless.IgnoreCase = true;
    literal.Literal = true;
    whole.WholeLine = true;
    for (const char* pattern : patterns) {
        for (const TRegExpOptions& options : {TRegExpOptions(), caseless, literal, whole}) {
            TREParser parser(pattern, options);
            try {
                parser.Run();
            } catch (const ERegExpParser&) {
                continue;  // not every pattern is one under every syntax
            }
            EXPECT_NO_THROW(parser.ParseTree().Validate()) << pattern;
        }
    }
    // Each fault breaks one invariant in a fresh tree for "x(a|b)+y", and Validate's
    // std::logic_error message must name it.
    struct Fault {
        const char* Name;
        std::function<void(TREParseTree&)> Break;
    } faults[] = {
        {"a leaf has children", [](TREParseTree& t) { t.LeafList()[0]->Left = t.LeafList()[1]; }},
        {"a leaf's range is empty", [](TREParseTree& t) { t.LeafList()[0]->Low = 0xFFFF; }},
        {"lacks a child", [](TREParseTree& t) { t.TopNode->Right = nullptr; }},
        {"is below itself", [](TREParseTree& t) { t.TopNode->Left->Left = t.TopNode; }},
        {"the same range",
         [](TREParseTree& t) {
             t.LeafList()[1]->Low = t.LeafList()[0]->Low;
             t.LeafList()[1]->High = t.LeafList()[0]->High;
         }},
        {"share a code", [](TREParseTree& t) { t.LeafList()[0]->High = 0xFCFC; }},
        {"order of making", [](TREParseTree& t) { t.LeafList()[0]->Serial += 100; }},
        {"no node of the tree",
         [](TREParseTree& t) {
             // The stranger node is static so the pointer stays valid after the lambda returns. It
             // is not in the tree's node list.
             static RE_Node_t stranger;
             t.TopNode->Right = &stranger;
         }},
    };
    for (const Fault& fault : faults) {
        TREParser parser("x(a|b)+y");
        parser.Run();
        TREParseTree& tree = parser.ParseTree();
        ASSERT_NO_THROW(tree.Validate());
        fault.Break(tree);
        try {
            tree.Validate();
            ADD_FAILURE() << fault.Name << ": not found";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(fault.Name), std::string::npos)
                << fault.Name << ": " << e.what();
        }
    }
}

// --- parser ---

TEST(Parser, TreeShapes) {
    // The tree dump writes cat, alt and star nodes. Anchors show as ^ or $ with their code,
    // "empty" matches the empty string and "none" matches nothing. "a+" becomes cat(a, star(a))
    // over one interned leaf, and "a?" becomes alt(a, empty). A negated class is the complement
    // inside 0001-FCFC without LF and CR. That is why removing \n, \0 or \xFFFF gives the same
    // tree as ".".
    struct Case {
        const char* pattern;
        const char* dump;
    } cases[] = {
        {"", "top: empty\nleaves:\n"},
        {"()", "top: empty\nleaves:\n"},
        {"a|", "top: alt(0061-0061,empty)\nleaves: 0061-0061\n"},
        {"(a|)", "top: alt(0061-0061,empty)\nleaves: 0061-0061\n"},
        {"|a", "top: alt(empty,0061-0061)\nleaves: 0061-0061\n"},
        {"a|b|c",
         "top: alt(alt(0061-0061,0062-0062),0063-0063)\nleaves: 0061-0061 0062-0062 0063-0063\n"},
        {"abc",
         "top: cat(cat(0061-0061,0062-0062),0063-0063)\nleaves: 0061-0061 0062-0062 0063-0063\n"},
        {"aa", "top: cat(0061-0061,0061-0061)\nleaves: 0061-0061\n"},
        {"a+", "top: cat(0061-0061,star(0061-0061))\nleaves: 0061-0061\n"},
        {"a?", "top: alt(0061-0061,empty)\nleaves: 0061-0061\n"},
        {"ab*", "top: cat(0061-0061,star(0062-0062))\nleaves: 0061-0061 0062-0062\n"},
        {"^a$", "top: cat(cat(^005E,0061-0061),$0024)\nleaves: 0061-0061\n"},
        {"[abc]",
         "top: alt(alt(0061-0061,0062-0062),0063-0063)\nleaves: 0061-0061 0062-0062 0063-0063\n"},
        {"[aa]", "top: alt(0061-0061,0061-0061)\nleaves: 0061-0061\n"},
        {"[a-cb-d]",
         "top: alt(alt(0061-0061,0062-0063),alt(0062-0063,0064-0064))\n"
         "leaves: 0061-0061 0062-0063 0064-0064\n"},
        {"[^a]",
         "top: alt(alt(alt(000B-000C,0001-0009),000E-0060),0062-FCFC)\n"
         "leaves: 000B-000C 0001-0009 000E-0060 0062-FCFC\n"},
        {"[^acb]",
         "top: alt(alt(alt(000B-000C,0001-0009),000E-0060),0064-FCFC)\n"
         "leaves: 000B-000C 0001-0009 000E-0060 0064-FCFC\n"},
        {"[^\\x01-\\x09]", "top: alt(000B-000C,000E-FCFC)\nleaves: 000B-000C 000E-FCFC\n"},
        {"[^\\n]",
         "top: alt(alt(000B-000C,0001-0009),000E-FCFC)\nleaves: 000B-000C 0001-0009 000E-FCFC\n"},
        {"[^\\0]",
         "top: alt(alt(000B-000C,0001-0009),000E-FCFC)\nleaves: 000B-000C 0001-0009 000E-FCFC\n"},
        {"[^\\xFFFF]",
         "top: alt(alt(000B-000C,0001-0009),000E-FCFC)\nleaves: 000B-000C 0001-0009 000E-FCFC\n"},
        // The negated class's [11..12] and [1..9] are the very leaves "." made.
        {".[^a]",
         "top: cat(alt(alt(0001-0009,000B-000C),alt(000E-0060,alt(0061-0061,0062-FCFC))),"
         "alt(alt(alt(000B-000C,0001-0009),000E-0060),0062-FCFC))\n"
         "leaves: 000B-000C 0001-0009 000E-0060 0062-FCFC 0061-0061\n"},
        // A negated class that leaves no character matches nothing.
        {"[^\\x01-\\xFFFF]", "top: none\nleaves:\n"},
        {"a|[^\\x01-\\xFCFC\\n\\r]", "top: alt(0061-0061,none)\nleaves: 0061-0061\n"},
        {"\x8A\xBF+", "top: cat(8ABF-8ABF,star(8ABF-8ABF))\nleaves: 8ABF-8ABF\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Dump("tree", c.pattern), c.dump) << c.pattern;
}

// A repeat mark after another repeat is refused. An empty class "[]" or "[^]" is BadCharClass. A
// range error inside a group is reported where the scanner stood, at 9.
TEST(Parser, Errors) {
    ErrorCase cases[] = {
        {"*a", msg::CharOrLeftParenNeeded, 2},  {"a**", msg::CharOrLeftParenNeeded, 4},
        {"a+?", msg::CharOrLeftParenNeeded, 4}, {"a]", msg::CharOrLeftParenNeeded, 3},
        {"(ab", msg::RightParenNeeded, 4},      {"[]", msg::BadCharClass, 3},
        {"[^]", msg::BadCharClass, 4},          {"ab)c", msg::ExtraCharacters, 4},
        {")", msg::ExtraCharacters, 2},         {"[^a", msg::RightBracketNeeded, 4},
        {"a(b|[z-a])", msg::BadCharRange, 9},
    };
    for (const auto& c : cases) ExpectError("tree", c);
}
