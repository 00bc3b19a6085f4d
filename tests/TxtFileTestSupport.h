// What the line reader's tests share between txtfile_test.cpp (every system) and
// txtfile_posix_test.cpp (the streams only POSIX has): the fixture, random files, every line of a
// reader, and a block size for the readers made meanwhile.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "grep/TxtFile.h"
#include "tests/TestSupport.h"

class TxtFileTest : public TempDirTest {
  protected:
    bool Cancel = false;
};

// Random bytes of about the given size: letters, line ends of every kind, NULs, two-byte codes.
inline std::string RandomFile(std::mt19937& random, size_t target) {
    const char* pieces[] = {"a",        "b",       "\r", "\n", "\r\n", "" /* NUL, below */,
                            "\x82\xA0", "\x88\x9F"};
    std::string bytes;
    while (bytes.size() < target) {
        int k = random() % 40;
        if (k < 8) {
            bytes += k == 5 ? std::string(1, '\0') : std::string(pieces[k]);
        } else {
            bytes += static_cast<char>('c' + k % 20);
        }
    }
    return bytes;
}

// Every line through ReadChar and ReadLine, as (number, text) pairs.
inline std::vector<std::pair<int32_t, std::string>> AllLines(TTxtFile& file) {
    std::vector<std::pair<int32_t, std::string>> lines;
    RE_LineInfo_t line;
    try {
        while (true) {
            file.ReadChar();  // the line end before the line (the sentinel for the first)
            file.ReadLine(line);
            lines.emplace_back(line.LineNo, line.Line);
        }
    } catch (const EEndOfFile&) {
    }
    return lines;
}

// Readers made while it lives read blocks of the given size.
class BlockSizeScope {
  public:
    explicit BlockSizeScope(size_t size) { TTxtFile::SetBlockSizeForTesting(size); }
    ~BlockSizeScope() { TTxtFile::SetBlockSizeForTesting(0); }
    BlockSizeScope(const BlockSizeScope&) = delete;
    BlockSizeScope& operator=(const BlockSizeScope&) = delete;
};
