// UTF-8 input: the decoder against the pattern's own conversion, block boundaries anywhere, the
// file's own bytes per line, and the binary / encoding decision. Runs on every system; a tree of
// mixed files through the built sjgrep is in utf8_input_posix_test.cpp, part of the same test
// program on Linux.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "grep/AsciiPrefix.h"
#include "grep/Grep.h"
#include "grep/InputSniffer.h"
#include "grep/LineSearcher.h"
#include "grep/SearchInput.h"
#include "grep/Utf8Decoder.h"
#include "grep/Utf8Source.h"
#include "platform/Cp932.h"
#include "tests/Cp932Reference.h"
#include "tests/TestSupport.h"

namespace {

const std::string Unmappable = "\x85\x40";

std::string DecodeWhole(const std::string& utf8) {
    TUtf8Decoder decoder;
    std::string out;
    decoder.Decode(utf8, true, out);
    return out;
}

TEST(Utf8DecoderTest, CharactersBecomeWhatThePatternBecomes) {
    struct Case {
        const char* Name;
        std::string Utf8;
        std::string Cp932;
    };
    const std::vector<Case> cases = {
        {"ASCII and line ends as they are", "ab\r\ncd\re\n", "ab\r\ncd\re\n"},
        {"kanji, kana, full width", "会議 ｶﾅ ＡＢ１", Utf8ToCp932("会議 ｶﾅ ＡＢ１")},
        {"NEC and IBM extensions", "①ⅰ髙", Utf8ToCp932("①ⅰ髙")},
        {"no CP932 code: one unmappable each", "a😀é\xEF\xBF\xBD",
         "a" + Unmappable + Unmappable + Unmappable},
        {"the byte order mark dropped at the start only", "\xEF\xBB\xBFx\xEF\xBB\xBF",
         "x" + Unmappable},
        {"bad bytes one each", "\x80\xC0\xAF\xED\xA0\x80",
         Unmappable + Unmappable + Unmappable + Unmappable + Unmappable + Unmappable},
        {"a sequence cut off by a line end", "\xE4\xBC\n", Unmappable + Unmappable + "\n"},
        {"cut off at the end", "x\xF0\x9F\x98", "x" + Unmappable + Unmappable + Unmappable},
        {"NUL stays", std::string("a\0b", 3), std::string("a\0b", 3)},
        {"yen sign and overline in the bytes CP932 keeps them in", "¥500 ‾", "\\500 ~"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DecodeWhole(c.Utf8), c.Cp932) << c.Name;
    }
}

#if SJ_ICONV_REFERENCE
// Every character of the Basic Multilingual Plane past ASCII becomes iconv's code for it, as a
// pattern typed in UTF-8 does (U+00A5 the backslash's byte, U+203E the tilde's, as CP932 keeps
// JIS-Roman's yen sign and overline), unless that code is another ASCII one, which only ASCII
// itself may give, or there is none: both unmappable.
TEST(Utf8DecoderTest, EveryCharacterAsIconvEncodesIt) {
    for (uint32_t cp = 0x80; cp < 0x10000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;  // no well-formed UTF-8
        const TIconvEncoded iconv = Utf8ToCp932ByIconv(Utf8Bytes(cp));
        const bool ascii = iconv.Cp932.size() == 1 &&
                           static_cast<unsigned char>(iconv.Cp932[0]) < 0x80 && cp != 0xA5 &&
                           cp != 0x203E;
        const std::string expected = iconv.Refused || ascii ? Unmappable : iconv.Cp932;
        std::string appended;
        AppendCodePointAsCp932(appended, cp);
        ASSERT_EQ(appended, expected) << std::hex << cp;
        // The decoder's own loop, after a character so that U+FEFF is no byte order mark.
        ASSERT_EQ(DecodeWhole("x" + Utf8Bytes(cp)), "x" + expected) << std::hex << cp;
    }
}
#endif

// Every split into two or three blocks decodes as the whole does.
TEST(Utf8DecoderTest, BlockBoundariesAnywhere) {
    const std::string text = "\xEF\xBB\xBF会議😀x\xE4\xBC\n①\x80ｶ";
    const std::string whole = DecodeWhole(text);
    for (size_t i = 0; i <= text.size(); ++i) {
        for (size_t j = i; j <= text.size(); ++j) {
            TUtf8Decoder decoder;
            std::string out;
            decoder.Decode(std::string_view(text).substr(0, i), false, out);
            decoder.Decode(std::string_view(text).substr(i, j - i), false, out);
            decoder.Decode(std::string_view(text).substr(j), true, out);
            ASSERT_EQ(out, whole) << i << " " << j;
        }
    }
}

TEST(Utf8DecoderTest, OffsetsMapBackToTheOriginal) {
    const std::string original = "a会😀ｶb";
    const std::string decoded = DecodeWhole(original);
    // decoded: a | 2 bytes | 2 bytes | 1 byte | b
    const std::vector<std::pair<size_t, size_t>> offsets = {{0, 0}, {1, 1},  {3, 4},
                                                            {5, 8}, {6, 11}, {7, 12}};
    for (auto [from, to] : offsets)
        EXPECT_EQ(Utf8OffsetOfDecoded(original, decoded, from), to) << from;
}

// A source over a string, giving at most `step` bytes a read.
TUtf8Source SourceOver(const std::string& text, size_t first, size_t step, size_t keepLines,
                       size_t& at) {
    at = std::min(first, text.size());
    return TUtf8Source(
        [&text, &at, step](char* buffer, size_t count) {
            const size_t n = std::min({count, step, text.size() - at});
            std::copy_n(text.data() + at, n, buffer);
            at += n;
            return n;
        },
        text.substr(0, at), keepLines);
}

TEST(Utf8SourceTest, ReadsTheDecodedTextAndKeepsEachLinesOwnBytes) {
    const std::string text =
        "\xEF\xBB\xBF"
        "会議😀\r\nline2\rline3\n\nlast ①";
    const std::vector<std::string> lines = {"会議😀", "line2", "line3", "", "last ①"};
    for (size_t step : {1, 2, 5, 100}) {
        size_t at = 0;
        TUtf8Source source = SourceOver(text, step, step, 100, at);
        std::string decoded;
        std::vector<std::string> seen(lines.size());
        char buffer[7];
        while (size_t n = source.Read(buffer, sizeof buffer)) {
            decoded.append(buffer, n);
            for (size_t i = 0; i < lines.size(); ++i) {
                if (auto line = source.OriginalLine(i + 1)) seen[i] = std::string(*line);
            }
        }
        EXPECT_EQ(decoded, DecodeWhole(text)) << step;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(seen[i], lines[i]) << step << " " << i;
    }
}

TEST(Utf8SourceTest, OldLinesAreDropped) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "会議 line " + std::to_string(i) + "\n";
    size_t at = 0;
    TUtf8Source source = SourceOver(text, 0, 64, 3, at);
    char buffer[64];
    while (source.Read(buffer, sizeof buffer) != 0) {
    }
    EXPECT_FALSE(source.OriginalLine(1));
    EXPECT_EQ(source.OriginalLine(1998).value_or("gone"), "会議 line 1997");
}

TEST(InputSnifferTest, BinaryAndEncoding) {
    struct Case {
        const char* Name;
        std::string Block;
        TEncodingChoice Choice;
        bool Binary;
        bool Utf8;
    };
    const std::string sjis = Utf8ToCp932("会議の予定");
    const std::vector<Case> cases = {
        {"ASCII is CP932", "plain text\n", TEncodingChoice::Auto, false, false},
        {"CP932 kanji", sjis, TEncodingChoice::Auto, false, false},
        {"UTF-8 kanji", "会議の予定\n", TEncodingChoice::Auto, false, true},
        {"UTF-8 cut off at the block's end", std::string("会議").substr(0, 4),
         TEncodingChoice::Auto, false, true},
        {"a mark alone", "\xEF\xBB\xBFplain", TEncodingChoice::Auto, false, true},
        {"two-byte sequences only: UTF-8", "\xC3\xA9t\xC3\xA9", TEncodingChoice::Auto, false, true},
        {"forced CP932", "会議", TEncodingChoice::Cp932, false, false},
        {"forced UTF-8", sjis, TEncodingChoice::Utf8, false, true},
        {"a NUL: binary", std::string("ab\0c", 4), TEncodingChoice::Auto, true, false},
    };
    for (const Case& c : cases) {
        const TInputKind kind = SniffInput(c.Block, c.Choice);
        EXPECT_EQ(kind.Binary, c.Binary) << c.Name;
        EXPECT_EQ(kind.Utf8, c.Utf8) << c.Name;
    }
    std::string late(SniffBytes, 'a');
    late += '\0';
    EXPECT_FALSE(SniffInput(late, TEncodingChoice::Auto).Binary) << "only the first block counts";
}

// How each sample is read when it is what the first non-ASCII byte starts (the table the manual
// page publishes): UTF-8 with any multi-byte character, two-byte ones too; CP932 however its
// half-width katakana fall. A CP932 sample of half-width katakana reads as UTF-8 only when every
// one of its non-ASCII bytes pairs up as a two-byte sequence (a character of U+0080..U+07FF
// written as ﾂ..ﾟ followed by ｡..ｿ) and nothing else follows: the last row.
TEST(InputSnifferTest, EncodingSamples) {
    struct Sample {
        const char* Text;  // UTF-8
        bool AsCp932;      // the sample is the text's CP932 bytes
        bool Utf8;         // how it is read
    };
    const std::vector<Sample> samples = {
        {"© 2024 会議", false, true},  {"µs per line", false, true}, {"café au lait", false, true},
        {"naïve résumé", false, true}, {"Ä Ö Ü ß", false, true},     {"会議の予定", false, true},
        {"ｼｽﾃﾑ ﾃｽﾄ", false, true},     {"①②③", false, true},         {"会議の予定", true, false},
        {"ｼｽﾃﾑ ﾃｽﾄ", true, false},     {"ﾃﾞｰﾀ ﾍﾞｰｽ", true, false},   {"ｱｲｳｴｵ", true, false},
        {"ﾒｰﾙ\n", true, false},        {"ﾌﾟﾛｸﾞﾗﾑ", true, false},     {"ﾃｽﾄ\n", true, false},
        {"ｶﾀｶﾅ と 漢字", true, false}, {"ﾂｩ ﾃｽ", true, true},  // both pairs are valid two-byte
                                                               // UTF-8: read as UTF-8
    };
    for (const Sample& sample : samples) {
        const std::string bytes = sample.AsCp932 ? Utf8ToCp932(sample.Text) : sample.Text;
        EXPECT_EQ(LooksUtf8(bytes), sample.Utf8)
            << sample.Text << (sample.AsCp932 ? " in CP932" : " in UTF-8");
    }
}

// A stream cut inside a character decides nothing until the character is whole: for a cut after
// every byte, the decision made on what came first (and on what completes it, when the cut falls
// inside a character) is the whole text's.
TEST(InputSnifferTest, ACutCharacterWaitsForItsRest) {
    // Each text starts where the decision starts: at the first non-ASCII byte.
    for (const std::string text : {"é", "会議", "©x", "\xF0\x9F\x98\x80 y"}) {
        for (size_t cut = 1; cut < text.size(); ++cut) {
            std::string seen = text.substr(0, cut);
            size_t next = cut;
            while (Utf8DecisionWaits(seen) && next < text.size()) seen += text[next++];
            EXPECT_TRUE(LooksUtf8(seen)) << text << " cut after byte " << cut;
        }
    }
    EXPECT_FALSE(Utf8DecisionWaits("\xE4\xBC\x9A"));  // whole: decided
    EXPECT_FALSE(Utf8DecisionWaits("\x82"));          // invalid: decided (CP932)
    EXPECT_TRUE(Utf8DecisionWaits("\xE4\xBC"));
}

// A file whose first block is all ASCII is read as it is up to its first non-ASCII byte, which
// decides: the text handed out is the file as it is (CP932, or nothing but ASCII) or decoded
// from UTF-8, and each line after the switch keeps its own bytes under its own number - the
// line the switch falls in too. Reads of every size, so that CR LF and the switch fall across
// reads.
class LateDecisionTest : public TempDirTest {};

TEST_F(LateDecisionTest, TheFirstNonAsciiByteDecides) {
    const std::string ascii = [] {
        std::string lines;
        while (lines.size() < 40000) lines += "an ASCII line\r\n";
        return lines;
    }();
    struct Case {
        const char* Name;
        std::string Text;
        bool Utf8;
    };
    const std::vector<Case> cases = {
        {"UTF-8 after 40 KB of ASCII", ascii + "会議 x\nnext ①\n", true},
        {"CP932 after 40 KB of ASCII", ascii + Utf8ToCp932("会議 x\nnext\n"), false},
        {"nothing but ASCII", ascii + "end\n", false},
        {"the switch inside a long line", std::string(70000, 'a') + "会議\r\nb\n", true},
        {"after a lone CR", ascii + "x\r会議\r\n", true},
        {"after a CR LF", ascii + "x\r\n会議", true},
        {"a two-byte character first, Japanese after 32 KiB", "© 2024\n" + ascii + "会議\n", true},
    };
    for (const Case& c : cases) {
        WriteBytes("f.txt", c.Text);
        const std::string expected = c.Utf8 ? DecodeWhole(c.Text) : c.Text;
        std::vector<std::string> lines;  // the file's own lines
        for (size_t at = 0; at < c.Text.size();) {
            size_t end = c.Text.find_first_of("\r\n", at);
            if (end == std::string::npos) end = c.Text.size();
            lines.push_back(c.Text.substr(at, end - at));
            at = end + (c.Text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        }
        std::vector<size_t> nonAscii;  // the lines whose own bytes must be kept
        for (size_t i = 0; i < lines.size(); ++i)
            if (FindNonAscii(lines[i]) != std::string::npos) nonAscii.push_back(i);
        for (size_t step : {1, 2, 7, 4096, 65536}) {
            // Small reads only with read-ahead: a stream decides from one read.
            for (bool readAhead : {true, false}) {
                if (!readAhead && step < 4096) continue;
                const std::string name = std::string(c.Name) + ", reads of " +
                                         std::to_string(step) + (readAhead ? " ahead" : "");
                TSearchInput input("f.txt");
                input.DecodeUtf8FromFirstNonAscii(2, readAhead);
                std::string text;
                std::vector<std::string> own(lines.size());
                std::vector<char> buffer(step);
                while (size_t n = input.BlockRead(buffer.data(), step)) {
                    text.append(buffer.data(), n);
                    for (size_t i : nonAscii) {
                        if (auto line = input.OriginalLine(static_cast<int64_t>(i + 1)))
                            own[i] = std::string(*line);
                    }
                }
                ASSERT_EQ(text, expected) << name;
                EXPECT_EQ(input.DecodesUtf8(), c.Utf8) << name;
                if (!c.Utf8) continue;
                for (size_t i : nonAscii) EXPECT_EQ(own[i], lines[i]) << name << ", line " << i + 1;
            }
        }
    }
}

// The line search hands every line of a decoded input to its sink with the input's own bytes,
// context lines kept for -B too, so that a printer never goes back to the input; a line of an
// input read as it is carries none (its text is its own).
class OwnBytesSink : public TLineSink {
  public:
    bool Begin() override { return true; }
    bool BinaryData() override { return true; }
    bool Matched(const RE_LineInfo_t& l) override { return Add(l); }
    bool Context(const RE_LineInfo_t& l, TContext) override { return Add(l); }
    bool ContextBreak() override { return true; }
    void Finish(uint64_t) override {}
    std::vector<RE_LineInfo_t> Lines;

  private:
    bool Add(const RE_LineInfo_t& l) {
        Lines.push_back(l);
        return true;
    }
};

class OwnBytesTest : public TempDirTest {};

TEST_F(OwnBytesTest, ShownLinesCarryTheInputsOwnBytes) {
    const std::vector<std::string> utf8 = {"朝会", "昼 会議", "夕方", "会議 2", "夜"};
    std::string file;
    for (const std::string& line : utf8) file += line + "\n";
    WriteBytes("u.txt", file);
    WriteBytes("s.txt", Utf8ToCp932(file));
    TGrep grep(nullptr);
    grep.SetRegExp(Utf8ToCp932("会議"));
    TLineSearchOptions options;
    options.Before = 1;
    TLineSearcher searcher(grep, options);
    for (const bool decoded : {true, false}) {
        TSearchInput input(decoded ? "u.txt" : "s.txt");
        if (decoded) input.DecodeUtf8(1);
        OwnBytesSink sink;
        searcher.Search(input, sink);
        ASSERT_EQ(sink.Lines.size(), 4u) << decoded;  // lines 1, 2, 3, 4
        for (const RE_LineInfo_t& line : sink.Lines) {
            const std::string& text = utf8[static_cast<size_t>(line.LineNo - 1)];
            EXPECT_EQ(line.Line, Utf8ToCp932(text)) << line.LineNo;
            EXPECT_EQ(line.Original, decoded ? text : "") << line.LineNo;
        }
    }
}

}  // namespace
