// The two-cursor line reader: codes, line ends, block boundaries, lines, ends and errors. Runs
// on every system; the streams only POSIX has (pipes by descriptor, FIFOs, /proc) are in
// txtfile_posix_test.cpp, part of the same test program on Linux.
#include "grep/TxtFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <vector>

#include "platform/Application.h"
#include "tests/TestSupport.h"
#include "tests/TxtFileTestSupport.h"

namespace {

constexpr size_t Block = TTxtFile::BufferSize;

// What the file reads as: the sentinel LF, NUL as blank, CR LF and lone CR as LF, and a final
// LF added when missing. Lead bytes are only ever followed by ordinary trail bytes here.
std::string Normalize(const std::string& bytes) {
    std::string n = "\n";
    for (size_t i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '\0') {
            n += ' ';
        } else if (c == '\r') {
            n += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            n += c;
        }
    }
    if (bytes.empty() || (bytes.back() != '\n' && bytes.back() != '\r')) n += '\n';
    return n;
}

struct Code {
    uint16_t value;
    size_t start, end;  // offsets in the normalized text
};

std::vector<Code> Codes(const std::string& n) {
    std::vector<Code> codes;
    for (size_t i = 0; i < n.size();) {
        auto b = static_cast<unsigned char>(n[i]);
        if (IsDBCSLeadByte(b) && i + 1 < n.size()) {
            codes.push_back(
                {static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(n[i + 1])), i, i + 2});
            i += 2;
        } else {
            codes.push_back({b, i, i + 1});
            ++i;
        }
    }
    return codes;
}

std::vector<uint16_t> ReadAllMain(TTxtFile& file) {
    std::vector<uint16_t> codes;
    try {
        while (true) codes.push_back(file.ReadChar());
    } catch (const EEndOfFile&) {
    }
    return codes;
}

}  // namespace

TEST_F(TxtFileTest, FirstReadIsTheSentinelAndLinesAreNumbered) {
    WriteBytes("a.txt", "ab\ncd");
    TTxtFile file("a.txt", Cancel);
    EXPECT_EQ(file.ReadChar(), '\n');
    EXPECT_EQ(file.LineNo(), 1);
    EXPECT_EQ(file.ReadChar(), 'a');
    RE_LineInfo_t line;
    file.ReadLine(line);
    EXPECT_EQ(line.Line, "ab");
    EXPECT_EQ(line.LineNo, 1);
    EXPECT_EQ(file.ReadChar(), '\n');
    EXPECT_EQ(file.ReadChar(), 'c');
    EXPECT_EQ(file.ReadAheadChar(), 'd');
    EXPECT_EQ(file.ReadAheadChar(), '\n');  // the added final LF
    EXPECT_EQ(file.ReadAheadChar(), 0);
    EXPECT_EQ(file.ReadAheadChar(), 0);
    file.ReadLine(line);
    EXPECT_EQ(line.Line, "cd");
    EXPECT_EQ(line.LineNo, 2);
    // ReadLine left the main cursor on the final LF: the read that would return it ends the
    // data, and keeps doing so.
    EXPECT_THROW(file.ReadChar(), EEndOfFile);
    EXPECT_THROW(file.ReadChar(), EEndOfFile);
}

TEST_F(TxtFileTest, LineEndsFoldThroughBothCursors) {
    WriteBytes("a.txt", "a\r\nb\rc\nd\r\r\ne\r");
    TTxtFile file("a.txt", Cancel);
    EXPECT_EQ(file.ReadChar(), '\n');
    std::vector<uint16_t> ahead;
    for (int i = 0; i < 12; ++i) ahead.push_back(file.ReadAheadChar());
    EXPECT_EQ(ahead, (std::vector<uint16_t>{'a', '\n', 'b', '\n', 'c', '\n', 'd', '\n', '\n', 'e',
                                            '\n', 0}));
    EXPECT_EQ(ReadAllMain(file),
              (std::vector<uint16_t>{'a', '\n', 'b', '\n', 'c', '\n', 'd', '\n', '\n', 'e'}));
    EXPECT_EQ(file.LineNo(), 6);
}

TEST_F(TxtFileTest, NulReadsAsBlankAndLeadByteTakesTheLineEnd) {
    WriteBytes("a.txt", std::string("a\0b\n\x82\nxy", 8));
    TTxtFile file("a.txt", Cancel);
    EXPECT_EQ(ReadAllMain(file),
              (std::vector<uint16_t>{'\n', 'a', ' ', 'b', '\n', 0x820A, 'x', 'y'}));
    EXPECT_EQ(file.LineNo(), 3);  // the LF inside the two-byte code still counts
}

TEST_F(TxtFileTest, LineTextHoldsBlankForNul) {
    WriteBytes("a.txt", std::string("a\0b\r\n", 5));
    TTxtFile file("a.txt", Cancel);
    file.ReadChar();
    file.ReadChar();
    RE_LineInfo_t line;
    file.ReadLine(line);
    EXPECT_EQ(line.Line, "a b");
}

TEST_F(TxtFileTest, EmptyMissingAndCancelled) {
    WriteBytes("empty.txt", "");
    EXPECT_THROW(TTxtFile("empty.txt", Cancel), EEndOfFile);
    try {
        TTxtFile("missing.txt", Cancel);
        FAIL();
    } catch (const EFileNotFound& e) {
        EXPECT_STREQ(e.what(), "No such file or directory");
    }
    WriteBytes("a.txt", "abc\n");
    Cancel = true;
    try {
        TTxtFile("a.txt", Cancel);
        FAIL();
    } catch (const EGrepCancel& e) {
        EXPECT_STREQ(e.what(), "CancelRequest");
    }
}

TEST_F(TxtFileTest, CancelIsNoticedAtReadLineAfterMessagesRan) {
    WriteBytes("a.txt", "abc\n");
    TTxtFile file("a.txt", Cancel);
    file.ReadChar();
    auto previous = SetProcessMessagesHook([&] { Cancel = true; });  // a click on "stop"
    RE_LineInfo_t line;
    EXPECT_THROW(file.ReadLine(line), EGrepCancel);
    SetProcessMessagesHook(previous);
}

TEST_F(TxtFileTest, MessagesRunAfterEveryBlock) {
    WriteBytes("a.txt", std::string(Block * 2 + 10, 'x'));
    int calls = 0;
    auto previous = SetProcessMessagesHook([&] { ++calls; });
    {
        TTxtFile file("a.txt", Cancel);
        ReadAllMain(file);
    }
    SetProcessMessagesHook(previous);
    EXPECT_EQ(calls, 3);
}

TEST_F(TxtFileTest, ExactlyOneBlockWithoutFinalLineEnd) {
    std::string bytes(Block, 'x');
    bytes[10] = '\n';
    WriteBytes("a.txt", bytes);
    TTxtFile file("a.txt", Cancel);
    auto codes = ReadAllMain(file);
    ASSERT_EQ(codes.size(), Block + 1);
    EXPECT_EQ(file.LineNo(), 2);
    EXPECT_EQ(file.ReadAheadChar(), '\n');
    EXPECT_EQ(file.ReadAheadChar(), 0);
}

TEST_F(TxtFileTest, CrEndingABlockAndLfStartingTheNext) {
    // The first block holds the file's first 102400 bytes; its last byte is the CR.
    std::string bytes(Block - 1, 'x');
    bytes += "\r\nyz\n";
    WriteBytes("a.txt", bytes);
    TTxtFile main("a.txt", Cancel);
    auto codes = ReadAllMain(main);
    ASSERT_EQ(codes.size(), Block + 3);
    EXPECT_EQ(codes[Block - 1], 'x');
    EXPECT_EQ(codes[Block], '\n');
    EXPECT_EQ(codes[Block + 1], 'y');
    EXPECT_EQ(main.LineNo(), 2);

    TTxtFile ahead("a.txt", Cancel);
    ahead.ReadChar();
    for (size_t i = 0; i < Block - 1; ++i) ASSERT_EQ(ahead.ReadAheadChar(), 'x');
    EXPECT_EQ(ahead.ReadAheadChar(), '\n');
    EXPECT_EQ(ahead.ReadAheadChar(), 'y');
    RE_LineInfo_t line;
    ahead.ReadLine(line);
    EXPECT_EQ(line.Line, std::string(Block - 1, 'x'));
}

TEST_F(TxtFileTest, LoneCrEndingABlockBecomesALineEnd) {
    std::string bytes(Block - 1, 'x');
    bytes += "\ryz\n";
    WriteBytes("a.txt", bytes);
    TTxtFile file("a.txt", Cancel);
    auto codes = ReadAllMain(file);
    ASSERT_EQ(codes.size(), Block + 3);
    EXPECT_EQ(codes[Block], '\n');
    EXPECT_EQ(codes[Block + 1], 'y');
}

TEST_F(TxtFileTest, LinesLongerThanABlockComeBackWhole) {
    std::string longLine(Block * 2 + 500, 'L');
    longLine[Block + 7] = 'M';
    WriteBytes("a.txt", "head\n" + longLine + "\ntail\n");

    // Main cursor across both boundaries, then the line.
    TTxtFile file("a.txt", Cancel);
    uint16_t c;
    while ((c = file.ReadChar()) != 'M') {
    }
    RE_LineInfo_t line;
    file.ReadLine(line);
    EXPECT_EQ(line.Line, longLine);
    EXPECT_EQ(line.LineNo, 2);
    EXPECT_EQ(file.ReadChar(), '\n');
    EXPECT_EQ(file.ReadChar(), 't');

    // Look-ahead cursor across both boundaries from the line's first character.
    TTxtFile ahead("a.txt", Cancel);
    for (int i = 0; i < 7; ++i) ahead.ReadChar();  // LF "head" LF and the line's first L
    for (size_t i = 1; i < longLine.size(); ++i)
        ASSERT_EQ(ahead.ReadAheadChar(), static_cast<uint16_t>(longLine[i]));
    EXPECT_EQ(ahead.ReadAheadChar(), '\n');
    ahead.ReadLine(line);
    EXPECT_EQ(line.Line, longLine);
    EXPECT_EQ(ahead.ReadChar(), '\n');
    EXPECT_EQ(ahead.ReadChar(), 't');
}

TEST_F(TxtFileTest, NulAtTheStartOfABlockIsABlank) {
    std::string bytes(Block, 'x');
    bytes += std::string("\0y\n", 3);
    WriteBytes("a.txt", bytes);
    TTxtFile file("a.txt", Cancel);
    auto codes = ReadAllMain(file);
    ASSERT_EQ(codes.size(), Block + 3);
    EXPECT_EQ(codes[Block + 1], ' ');
    EXPECT_EQ(codes[Block + 2], 'y');
}

namespace {

// Reads the file the way the grep reads it: attempts of a main read and some look-ahead reads,
// sometimes completed by ReadLine, all checked against a simple model of what the file reads as.
void ExpectReadsLikeTheModel(const std::string& bytes, std::mt19937& random,
                             const std::string& context) {
    WriteBytes("r.txt", bytes);
    std::string n = Normalize(bytes);
    std::vector<Code> codes = Codes(n);
    bool cancel = false;
    TTxtFile file("r.txt", cancel);
    size_t i = 0;  // index of the next code the main cursor returns
    while (i + 1 < codes.size()) {
        ASSERT_EQ(file.ReadChar(), codes[i].value) << context << " code " << i;
        size_t lookahead = random() % 3 == 0 ? random() % 400 : random() % 4;
        for (size_t k = 1; k <= lookahead; ++k) {
            uint16_t expected = i + k < codes.size() ? codes[i + k].value : 0;
            ASSERT_EQ(file.ReadAheadChar(), expected) << context << " ahead " << i << "+" << k;
        }
        if (random() % 7 == 0) {
            size_t lineStart = n.rfind('\n', codes[i].end - 1) + 1;
            size_t lineEnd = n.find('\n', codes[i].end);
            if (codes[i].value == '\n') lineEnd = n.find('\n', lineStart);
            RE_LineInfo_t line;
            file.ReadLine(line);
            ASSERT_EQ(line.Line, n.substr(lineStart, lineEnd - lineStart))
                << context << " code " << i;
            while (codes[i].start != lineEnd) ++i;  // the next main read is that line's end
            continue;
        }
        ++i;
    }
    EXPECT_THROW(file.ReadChar(), EEndOfFile) << context;
}

}  // namespace

TEST_F(TxtFileTest, MatchesAModelOnRandomFilesAcrossBlocks) {
    std::mt19937 random(1996);
    for (int round = 0; round < 12; ++round) {
        size_t target = Block - 300 + random() % 600 + (round % 3) * Block / 2;
        ExpectReadsLikeTheModel(RandomFile(random, target), random,
                                "round " + std::to_string(round));
    }
}

// Small blocks put every kind of byte at a block boundary: a CR before an LF, a lead byte
// before its trail byte, a NUL at a block's start, the last byte, a line longer than a block.
TEST_F(TxtFileTest, MatchesAModelWithSmallBlocks) {
    std::mt19937 random(75);
    for (size_t blockSize : {1, 2, 3, 5, 64}) {
        BlockSizeScope scope(blockSize);
        for (int round = 0; round < 20; ++round) {
            ExpectReadsLikeTheModel(
                RandomFile(random, 1 + random() % 700), random,
                "block " + std::to_string(blockSize) + " round " + std::to_string(round));
        }
    }
}

// A growing file grows past the size it had when opened: it is read to the last byte.
TEST_F(TxtFileTest, GrowingFilesReadToTheirEnd) {
    WriteBytes("grows.txt", "ab\n");
    TTxtFile growing("grows.txt", Cancel);
    std::ofstream("grows.txt", std::ios::app | std::ios::binary) << "cd\r\n"
                                                                 << std::string(40, 'e');
    EXPECT_EQ(AllLines(growing), (std::vector<std::pair<int32_t, std::string>>{
                                     {1, "ab"}, {2, "cd"}, {3, std::string(40, 'e')}}));
}
