// Fuzz target: the line reader over random bytes, with blocks of 1 to 64 bytes so that every
// boundary case is within reach of short inputs, read the way the grep reads (a main read,
// some reads ahead, sometimes the line) and compared step by step with a simple model.
//
// Input: a byte for the block size, four bytes that seed the choice of reads, then the file.
//
// The model works on the file as the reader presents it: a sentinel LF in front, every NUL a
// blank, and an LF after the last byte unless that byte is LF. The main cursor folds a CR
// under it after each byte it takes (CR LF: the CR is skipped; a lone CR turns into LF in
// place), counts the LFs it takes, raises the end when it takes the last byte, and after each
// byte it takes puts the look-ahead cursor where it stands. The look-ahead cursor reads on
// from there: a CR reads as LF (taking an LF after it), a lead byte takes the next byte as it
// is, and past the end it returns 0.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "grep/TxtFile.h"
#include "platform/Cp932.h"
#include "platform/Files.h"

namespace {

constexpr unsigned char LF = '\n', CR = '\r';

class Model {
  public:
    explicit Model(const std::string& file) : Bytes("\n") {
        for (char c : file) Bytes += c == '\0' ? ' ' : c;
        if (file.back() != '\n') Bytes += '\n';
    }

    // The main read; false where the reader raises EEndOfFile.
    bool ReadChar(uint16_t& code) {
        unsigned char lead;
        if (!ReadByte(lead)) return false;
        code = lead;
        if (IsDBCSLeadByte(lead)) {
            unsigned char trail;
            if (!ReadByte(trail)) return false;
            code = static_cast<uint16_t>(lead << 8 | trail);
        }
        Ahead = Main;
        return true;
    }

    uint16_t ReadAheadChar() {
        if (Ahead >= Bytes.size()) return 0;
        auto taken = static_cast<unsigned char>(Bytes[Ahead++]);
        if (taken == CR) {
            if (Ahead < Bytes.size() && Bytes[Ahead] == '\n') ++Ahead;
            return LF;
        }
        if (IsDBCSLeadByte(taken) && Ahead < Bytes.size())
            return static_cast<uint16_t>(taken << 8 | static_cast<unsigned char>(Bytes[Ahead++]));
        return taken;
    }

    void ReadLine(std::string& text, int64_t& lineNo) {
        unsigned char ignored;
        while (Bytes[Main] != '\n') ReadByte(ignored);
        text = Bytes.substr(LineStart, Main - LineStart);
        while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
        lineNo = LineNo;
    }

    int64_t LineNo = 0;

  private:
    bool ReadByte(unsigned char& taken) {
        if (Main >= Bytes.size()) return false;
        taken = static_cast<unsigned char>(Bytes[Main++]);
        if (Main == Bytes.size()) return false;  // the last byte ends the data
        if (taken == LF) {
            LineStart = Main;
            ++LineNo;
        }
        if (Bytes[Main] == '\r') {
            if (Bytes[Main + 1] == '\n') {
                ++Main;
            } else {
                Bytes[Main] = '\n';
            }
        }
        Ahead = Main;
        return true;
    }

    std::string Bytes;
    size_t Main = 0, Ahead = 0, LineStart = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const size_t blockSize = 1 + data[0] % 64;
    uint32_t seed = data[1] | data[2] << 8 | data[3] << 16 | static_cast<uint32_t>(data[4]) << 24;
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    const std::string bytes(reinterpret_cast<const char*>(data + 5), size - 5);
    const std::string file = (ScratchDir() / "file").string();
    WriteNewFile(file, bytes);

    bool cancel = false;
    if (bytes.empty()) {
        try {
            TTxtFile empty(file, cancel);
            FUZZ_CHECK(false);
        } catch (const EEndOfFile&) {
        }
        return 0;
    }
    Model model(bytes);
    TTxtFile::SetBlockSizeForTesting(blockSize);
    TTxtFile reader(file, cancel);
    TTxtFile::SetBlockSizeForTesting(0);
    RE_LineInfo_t line;
    std::string expectedText;
    int64_t expectedNo = 0;
    while (true) {
        uint16_t expected = 0;
        bool more = model.ReadChar(expected);
        try {
            uint16_t code = reader.ReadChar();
            FUZZ_CHECK(more && code == expected);
        } catch (const EEndOfFile&) {
            FUZZ_CHECK(!more);
            break;
        }
        FUZZ_CHECK(reader.LineNo() == model.LineNo);
        for (unsigned ahead = next() % 8 == 0 ? next() % 200 : next() % 4; ahead > 0; --ahead)
            FUZZ_CHECK(reader.ReadAheadChar() == model.ReadAheadChar());
        if (next() % 5 == 0) {
            reader.ReadLine(line);
            model.ReadLine(expectedText, expectedNo);
            FUZZ_CHECK(line.Line == expectedText && line.LineNo == expectedNo);
        }
    }
    // The end stays the end; the look-ahead cursor reads on to it and then returns 0.
    try {
        reader.ReadChar();
        FUZZ_CHECK(false);
    } catch (const EEndOfFile&) {
    }
    for (int i = 0; i < 4; ++i) FUZZ_CHECK(reader.ReadAheadChar() == model.ReadAheadChar());
    return 0;
}
