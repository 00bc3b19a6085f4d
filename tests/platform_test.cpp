// The stand-in platform layer: integer conversion, lead bytes, code-page conversion (the
// committed table against glibc's iconv, where there is one), files and comma lists. Runs on
// every system; standard input through a pipe is in platform_posix_test.cpp and
// platform_windows_test.cpp, each built on its system only.
#include <gtest/gtest.h>

#include "platform/Application.h"
#include "platform/CommaText.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/StrToInt.h"
#include "tests/Cp932Reference.h"
#include "tests/PlatformTestSupport.h"
#include "tests/TestSupport.h"

TEST(StrToInt, AcceptsDecimalAndHexadecimalForms) {
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"3", 3},
        {"03", 3},
        {"  15", 15},
        {"+7", 7},
        {"-1", -1},
        {"$1F", 31},
        {"x1f", 31},
        {"0x10", 16},
        {"0X10", 16},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"$FFFFFFFF", -1},
        {"0", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
}

TEST(StrToInt, RejectsEverythingElseNamingTheText) {
    const char* bad[] = {
        "",   " ", "\t3",        "3 ",          "15 1996",    "1a",   "+-1", "--1",         "$",
        "0x", "x", "2147483648", "-2147483649", "$100000000", "3/15", "1.5", "\xEF\xBC\x93"};
    for (const char* text : bad) {
        try {
            StrToInt(text);
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const EConvertError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("'") + text + "'"), std::string::npos)
                << e.what();
        }
    }
}

TEST(Cp932, LeadByteRanges) {
    for (int b = 0; b < 256; ++b) {
        bool expected = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        EXPECT_EQ(IsDBCSLeadByte(static_cast<unsigned char>(b)), expected) << b;
    }
}

TEST(Cp932, ConvertsBothWaysWithTheWindowsMapping) {
    // "～" and "－" are where the Windows code page differs from plain Shift_JIS.
    EXPECT_EQ(Utf8ToCp932("1996年～－ｶﾞ"), "1996\x94N\x81`\x81|\xB6\xDE");
    EXPECT_EQ(Cp932ToUtf8("\x82\xA0\x81`"), "あ～");
    EXPECT_EQ(Cp932ToUtf8(""), "");
}

TEST(Cp932, UndecodableBytesBecomeReplacementCharacters) {
    EXPECT_EQ(Cp932ToUtf8("a\x82"), "a\xEF\xBF\xBD");
    EXPECT_EQ(Cp932ToUtf8("\xFF"
                          "b"),
              "\xEF\xBF\xBD"
              "b");
}

TEST(Cp932, AppendsToWhatIsThere) {
    std::string appended = "x:";
    AppendCp932AsUtf8(appended, "\x82\xA0\xFF");
    EXPECT_EQ(appended, "x:\xE3\x81\x82\xEF\xBF\xBD");
}

// Where duplicates or one-way codes leave a choice, the table makes iconv's: checked on every
// system, iconv or none.
TEST(Cp932, DuplicatedAndOneWayCodesAsIconvChooses) {
    struct Case {
        const char* Utf8;
        const char* Cp932;
    } encodes[] = {
        {"Ⅰ", "\x87\x54"},             // NEC row 13, not the IBM extension FA4A
        {"ⅰ", "\xFA\x40"},             // IBM, not NEC's selection EEEF
        {"纊", "\xFA\x5C"},            // IBM, not NEC's selection ED40
        {"∵", "\x81\xE6"},             // JIS X 0208, not 879A or FA5B
        {"￢", "\x81\xCA"},            // JIS X 0208, not EEF9 or FA54
        {"¬", "\x81\xCA"},             // one way: 81CA reads back as U+FFE2
        {"¥", "\x5C"},                 // one way: 5C reads back as the backslash
        {"〜", "\x81\x60"},            // one way: 8160 reads back as U+FF5E
        {"\xEE\x80\x80", "\xF0\x40"},  // U+E000, the first user-defined code
    };
    for (const Case& c : encodes) EXPECT_EQ(Utf8ToCp932(c.Utf8), c.Cp932) << c.Utf8;
    const Case decodes[] = {
        {"纊", "\xED\x40"}, {"纊", "\xFA\x5C"},           {"≒", "\x87\x90"},
        {"～", "\x81\x60"}, {"\xEE\x9D\x97", "\xF9\xFC"},  // U+E757, the last user-defined code
    };
    for (const Case& c : decodes) EXPECT_EQ(Cp932ToUtf8(c.Cp932), c.Utf8) << c.Utf8;
}

#if SJ_ICONV_REFERENCE
// The table gives iconv's answer for every byte and byte pair, and for random texts, where a
// pair that does not decode gives U+FFFD for its first byte and goes on with the second.
TEST(Cp932, TableConversionAgreesWithIconv) {
    for (int first = 0; first < 256; ++first) {
        std::string one(1, static_cast<char>(first));
        ASSERT_EQ(Cp932ToUtf8(one), Cp932ToUtf8ByIconv(one)) << first;
        for (int second = 0; second < 256; ++second) {
            std::string two = one + static_cast<char>(second);
            ASSERT_EQ(Cp932ToUtf8(two), Cp932ToUtf8ByIconv(two)) << first << " " << second;
        }
    }
    uint32_t seed = 1996;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = static_cast<int>(seed % 13); n > 0; --n) {
            seed = seed * 1103515245u + 12345u;
            text += static_cast<char>(seed >> 16);
        }
        ASSERT_EQ(Cp932ToUtf8(text), Cp932ToUtf8ByIconv(text)) << round;
        seed = seed * 1103515245u + 12345u;
    }
}

namespace {

// Where Utf8ToCp932 refuses utf8, as "at byte N", or "" when it takes it (then in cp932).
std::string RefusedPlace(const std::string& utf8, std::string& cp932) {
    try {
        cp932 = Utf8ToCp932(utf8);
        return "";
    } catch (const EConvertError& e) {
        const std::string message = e.what();
        const size_t at = message.find("at byte ");
        if (at == std::string::npos) return message;
        return message.substr(at, message.find(' ', at + 8) - at);
    }
}

std::string IconvPlace(const TIconvEncoded& encoded) {
    return encoded.Refused ? "at byte " + std::to_string(encoded.RefusedAt + 1) : "";
}

}  // namespace

// Every code point of the Basic Multilingual Plane, surrogates too (as a file could hold them),
// becomes iconv's code or is refused where iconv refuses it.
TEST(Cp932, EveryCodePointEncodesAsIconvEncodesIt) {
    int held = 0;
    for (uint32_t cp = 0; cp < 0x10000; ++cp) {
        const std::string utf8 = Utf8Bytes(cp);
        const TIconvEncoded expected = Utf8ToCp932ByIconv(utf8);
        std::string cp932;
        ASSERT_EQ(RefusedPlace(utf8, cp932), IconvPlace(expected)) << std::hex << cp;
        uint16_t code = Cp932NoCode;
        if (!expected.Refused) {
            ASSERT_EQ(cp932, expected.Cp932) << std::hex << cp;
            ASSERT_TRUE(cp932.size() == 1 || cp932.size() == 2) << std::hex << cp;
            code = 0;
            for (unsigned char b : cp932) code = static_cast<uint16_t>(code << 8 | b);
            ++held;
        }
        ASSERT_EQ(CodePointToCp932(cp), code) << std::hex << cp;
    }
    EXPECT_GT(held, 9000);  // iconv did answer, and the table too
    for (uint32_t cp : {0x10000u, 0x1F600u, 0x10FFFFu, 0x110000u})
        EXPECT_EQ(CodePointToCp932(cp), Cp932NoCode) << std::hex << cp;
}

// Random texts of characters CP932 holds, then perhaps one it cannot take (no code, or malformed
// UTF-8) and more: the same bytes as iconv's, or refused at the same place.
TEST(Cp932, EncodedTextsAgreeWithIconv) {
    const std::vector<std::string> held = {
        "a", " ", "\r\n", "\\", "~", "会議", "ｶﾞ", "①", "ⅰ", "髙", "¥", "—", "〜", "\xEE\x80\x80",
    };
    const std::vector<std::string> refused = {
        "é",
        "😀",
        "\xEF\xBB\xBF",
        "\x80",
        "\xC0\xAF",
        "\xC1\x81",
        "\xE4\xBC",
        "\xC2",
        "\xED\xA0\x80",
        "\xFF",
        "\xF4\x90\x80\x80",
        "\xF0\x9F\x98",
        "\xFE",
        "\xF8\x88\x80\x80\x80",
        "\xE0\x80\x80",
    };
    uint32_t seed = 1997;
    auto next = [&](size_t below) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % below;
    };
    int refusals = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (size_t n = next(8); n > 0; --n) text += held[next(held.size())];
        if (next(2) == 0) text += refused[next(refused.size())];
        for (size_t n = next(3); n > 0; --n) text += held[next(held.size())];
        const TIconvEncoded expected = Utf8ToCp932ByIconv(text);
        std::string cp932;
        ASSERT_EQ(RefusedPlace(text, cp932), IconvPlace(expected)) << round;
        if (expected.Refused)
            ++refusals;
        else
            ASSERT_EQ(cp932, expected.Cp932) << round;
    }
    EXPECT_GT(refusals, 5000);  // both outcomes were tried
    EXPECT_LT(refusals, 15000);
}
#endif

// The message names the byte where the first character CP932 cannot take starts.
TEST(Cp932, UnencodableTextIsRefused) {
    struct Case {
        const char* Utf8;
        const char* Place;
    } cases[] = {
        {"a\xF0\x9F\x98\x80", "at byte 2 "},  // beyond the Basic Multilingual Plane
        {"会議é", "at byte 7 "},              // no code for it
        {"ab\xE4\xBC", "at byte 3 "},         // cut off
        {"\xC0\xAF", "at byte 1 "},           // overlong
        {"x\xED\xA0\x80", "at byte 2 "},      // a surrogate
        {"\xEF\xBB\xBFx", "at byte 1 "},      // the byte order mark has no code
    };
    for (const Case& c : cases) {
        try {
            Utf8ToCp932(c.Utf8);
            ADD_FAILURE() << "accepted the text refused " << c.Place;
        } catch (const EConvertError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Place), std::string::npos) << e.what();
        }
    }
}

TEST(CommaText, SplitsLikeStringLists) {
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitCommaText("a,b,c"), (V{"a", "b", "c"}));
    EXPECT_EQ(SplitCommaText("a b"), (V{"a", "b"}));
    EXPECT_EQ(SplitCommaText("  a , b  "), (V{"a", "b"}));
    EXPECT_EQ(SplitCommaText("a,"), (V{"a"}));
    EXPECT_EQ(SplitCommaText("a,,b"), (V{"a", "", "b"}));
    EXPECT_EQ(SplitCommaText("\",\",x"), (V{",", "x"}));
    EXPECT_EQ(SplitCommaText("\"\"\"\",y"), (V{"\"", "y"}));
    EXPECT_EQ(SplitCommaText("\"a b\", \" \""), (V{"a b", " "}));
    EXPECT_EQ(SplitCommaText(""), V{});
    // A two-byte character inside quotes stays whole even when its trail byte is a quote byte.
    EXPECT_EQ(SplitCommaText("\"\x81\x40\""), (V{"\x81\x40"}));
}

TEST_F(FilesTest, WritesReplacesAndAppends) {
    WriteNewFile("f.dat", "one\r\n");
    WriteNewFile("f.dat", "two\r\n");
    AppendToFile("f.dat", "three\r\n");
    EXPECT_EQ(ReadBytes("f.dat"), "two\r\nthree\r\n");
    EXPECT_TRUE(FileExists("f.dat"));
    EXPECT_FALSE(FileExists("."));
}

TEST_F(FilesTest, DirectoriesAndCurrentDirectory) {
    EXPECT_TRUE(CreateDir("d"));
    EXPECT_FALSE(CreateDir("d"));
    std::string here = GetCurrentDir();
    EXPECT_TRUE(SetCurrentDir("d"));
    EXPECT_EQ(GetCurrentDir(), JoinPath(here, "d"));
    EXPECT_FALSE(SetCurrentDir("missing"));
    EXPECT_EQ(GetCurrentDir(), JoinPath(here, "d"));
}

TEST_F(FilesTest, FailuresRaiseTheirExceptions) {
    EXPECT_THROW(WriteNewFile("missing/f.dat", "x"), EFCreateError);
    EXPECT_THROW(TByteFile("missing.scd"), EInOutError);
}

TEST_F(FilesTest, ByteFileReadsBlocksUntilAReadReturnsNothing) {
    WriteBytes("b.bin", "abcdef");
    TByteFile file("b.bin");
    char buffer[4];
    EXPECT_EQ(file.BlockRead(buffer, 4), 4u);
    EXPECT_EQ(file.BlockRead(buffer, 4), 2u);
    EXPECT_EQ(file.BlockRead(buffer, 4), 0u);
    EXPECT_EQ(file.BlockRead(buffer, 4), 0u);
}

TEST(Application, MessageHookAndPaths) {
    int calls = 0;
    auto previous = SetProcessMessagesHook([&] { ++calls; });
    ProcessMessages();
    SetProcessMessagesHook(previous);
    ProcessMessages();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ChangeFileExt("/opt/x/fromv075tov08", ".HLP"), "/opt/x/fromv075tov08.HLP");
    EXPECT_EQ(ChangeFileExt("/opt/x.d/prog.exe", ".HLP"), "/opt/x.d/prog.HLP");
    EXPECT_EQ(ExtractFileName("/opt/x/prog.HLP"), "prog.HLP");
    EXPECT_NE(ExeName().find("platform_test"), std::string::npos);
}
