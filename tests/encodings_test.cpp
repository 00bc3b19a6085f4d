// The other Japanese encodings (grep/Transcoder.h): UTF-16 by its byte order mark, EUC-JP and
// ISO-2022-JP turned into UTF-8, streams cut at every byte, and the tests that tell them apart
// from CP932. Runs on every system; encodings_posix_test.cpp (Linux) searches samples and
// Debian's Japanese manual pages converted into each encoding through the built sjgrep.
#include <gtest/gtest.h>

#include <vector>

#include "grep/Transcoder.h"
#include "platform/Cp932.h"

namespace {

std::string Whole(TTextEncoding encoding, const std::string& bytes) {
    TTranscoder transcoder(encoding);
    std::string out;
    transcoder.Convert(bytes, true, out);
    return out;
}

// The same bytes given in two pieces, cut after byte cut.
std::string InTwo(TTextEncoding encoding, const std::string& bytes, size_t cut) {
    TTranscoder transcoder(encoding);
    std::string out;
    transcoder.Convert(std::string_view(bytes).substr(0, cut), false, out);
    transcoder.Convert(std::string_view(bytes).substr(cut), true, out);
    return out;
}

}  // namespace

TEST(Transcoder, TurnsEachEncodingIntoUtf8) {
    struct Case {
        const char* Name;
        TTextEncoding Encoding;
        std::string Bytes;
        const char* Utf8;
    };
    const std::vector<Case> cases = {
        {"UTF-16LE with its mark", TTextEncoding::Utf16Le,
         std::string("\xFF\xFE\x1A\x4F\x70\x8B\n\0", 8), "会議\n"},
        {"UTF-16BE with its mark", TTextEncoding::Utf16Be,
         std::string("\xFE\xFF\x4F\x1A\x8B\x70\0\n", 8), "会議\n"},
        {"UTF-16 without a mark", TTextEncoding::Utf16Le, std::string("a\0\r\0\n\0", 6), "a\r\n"},
        {"UTF-16 surrogate pair", TTextEncoding::Utf16Le, std::string("\x3D\xD8\x00\xDE", 4),
         "\xF0\x9F\x98\x80"},
        {"UTF-16 lone surrogate", TTextEncoding::Utf16Le, std::string("\x3D\xD8x\0", 4),
         "\xEF\xBF\xBDx"},
        {"EUC-JP kanji", TTextEncoding::EucJp, "\xB2\xF1\xB5\xC4 x\n", "会議 x\n"},
        {"EUC-JP half-width katakana", TTextEncoding::EucJp, "\x8E\xB6", "ｶ"},
        {"EUC-JP JIS X 0212", TTextEncoding::EucJp, "\x8F\xB0\xA1!", "\xEF\xBF\xBD!"},
        {"EUC-JP broken byte", TTextEncoding::EucJp, "\xB2x", "\xEF\xBF\xBDx"},
        {"ISO-2022-JP", TTextEncoding::Iso2022Jp, "\x1B$B2q5D\x1B(B x\n", "会議 x\n"},
        {"ISO-2022-JP line end returns to ASCII", TTextEncoding::Iso2022Jp, "\x1B$B2q\nab",
         "会\nab"},
        {"ISO-2022-JP half-width katakana", TTextEncoding::Iso2022Jp, "\x1B(I6\x1B(B", "ｶ"},
        {"ISO-2022-JP JIS Roman", TTextEncoding::Iso2022Jp, "\x1B(Jab", "ab"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Whole(c.Encoding, c.Bytes), c.Utf8) << c.Name;
        // A stream cut at every byte gives the same text.
        for (size_t cut = 0; cut <= c.Bytes.size(); ++cut)
            EXPECT_EQ(InTwo(c.Encoding, c.Bytes, cut), c.Utf8) << c.Name << ", cut at " << cut;
    }
}

// Every JIS X 0208 character of CP932's first two levels comes back as the CP932 character of
// the same place: EUC-JP of the CP932 code's row and cell gives its UTF-8.
TEST(Transcoder, EucJpRowsAndCellsAreCp932s) {
    for (unsigned lead = 0x81; lead <= 0xEF; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            // CP932 to JIS: the inverse of Shift_JIS's arrangement.
            unsigned j1 = (lead <= 0x9F ? lead - 0x70 : lead - 0xB0) * 2;
            unsigned j2 = trail;
            if (trail < 0x9F) {
                --j1;
                j2 = trail - (trail < 0x7F ? 0x1F : 0x20);
            } else {
                j2 = trail - 0x7E;
            }
            if (j1 < 0x21 || j1 > 0x7E || j2 < 0x21 || j2 > 0x7E) continue;
            const std::string cp932{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string euc{static_cast<char>(j1 + 0x80), static_cast<char>(j2 + 0x80)};
            ASSERT_EQ(Whole(TTextEncoding::EucJp, euc), Cp932ToUtf8(cp932))
                << std::hex << lead << " " << trail;
        }
    }
}

TEST(Transcoder, TellsTheEncodingsApart) {
    TTextEncoding encoding = TTextEncoding::EucJp;
    EXPECT_TRUE(StartsWithUtf16Mark("\xFF\xFEx", encoding));
    EXPECT_EQ(encoding, TTextEncoding::Utf16Le);
    EXPECT_TRUE(StartsWithUtf16Mark("\xFE\xFFx", encoding));
    EXPECT_EQ(encoding, TTextEncoding::Utf16Be);
    EXPECT_FALSE(StartsWithUtf16Mark("\xEF\xBB\xBF", encoding));

    struct Sample {
        const char* Text;  // UTF-8
        bool Euc;          // the sample's bytes are its EUC-JP (else its CP932)
        bool ReadAsEuc;
    };
    const std::vector<Sample> samples = {
        {"会議の予定", true, true},   {"カタカナ", true, true},
        {"漢字", true, false},  // no kana: not told from CP932, read as CP932
        {"会議の予定", false, false}, {"ｼｽﾃﾑ ﾃｽﾄ", false, false},
        {"ｱｲｳｴｵ", false, false},      {"データベース", false, false},
    };
    for (const Sample& s : samples) {
        std::string bytes;
        if (s.Euc) {
            // Through CP932: each two-byte CP932 character to its EUC-JP row and cell.
            const std::string cp932 = Utf8ToCp932(s.Text);
            for (size_t i = 0; i < cp932.size(); i += 2) {
                const auto lead = static_cast<unsigned char>(cp932[i]);
                const auto trail = static_cast<unsigned char>(cp932[i + 1]);
                unsigned j1 = (lead <= 0x9F ? lead - 0x70 : lead - 0xB0) * 2;
                unsigned j2;
                if (trail < 0x9F) {
                    --j1;
                    j2 = trail - (trail < 0x7F ? 0x1F : 0x20);
                } else {
                    j2 = trail - 0x7E;
                }
                bytes += static_cast<char>(j1 + 0x80);
                bytes += static_cast<char>(j2 + 0x80);
            }
            ASSERT_EQ(Whole(TTextEncoding::EucJp, bytes), s.Text);
        } else {
            bytes = Utf8ToCp932(s.Text);
        }
        EXPECT_EQ(LooksEucJp(bytes), s.ReadAsEuc) << s.Text << (s.Euc ? " in EUC-JP" : " in CP932");
    }
    EXPECT_TRUE(LooksIso2022Jp("x \x1B$B2q5D\x1B(B\n"));
    EXPECT_FALSE(LooksIso2022Jp("plain\n"));
    EXPECT_FALSE(LooksIso2022Jp("\x1B$B\x82\xA0"));
}
