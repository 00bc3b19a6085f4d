// CP932 <-> UTF-8 from the committed table platform/Cp932Table.inc (glibc iconv's answers,
// made by scripts/make-cp932-table), so that no system converter is needed: Windows has none.
// Tested against iconv itself, code by code and on random texts, in tests/platform_test.cpp.
#include "platform/Cp932.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Cp932Table.inc"
#include "platform/Exceptions.h"

static_assert(cp932::None == Cp932NoCode);

namespace {

// The UTF-8 of every code that decodes: for each byte alone and each byte pair, up to three
// bytes (little end first) and their count in the top byte; 0 when it does not decode.
// Conversion then goes as iconv goes: a pair when the first byte starts one that decodes, else
// the byte alone, else U+FFFD for that one byte.
class TUtf8Table {
  public:
    TUtf8Table() {
        for (size_t b = 0; b < 256; ++b) Singles[b] = Utf8Entry(cp932::Singles[b]);
        PairRow.fill(NoRow);
        for (const cp932::TRow& row : cp932::Rows) {
            PairRow[row.Lead] = static_cast<uint32_t>(Pairs.size());
            Pairs.resize(Pairs.size() + 256, 0);
            uint32_t* pairs = Pairs.data() + PairRow[row.Lead];
            for (unsigned trail = cp932::FirstTrail; trail <= cp932::LastTrail; ++trail)
                pairs[trail] = Utf8Entry(row.CodePoints[trail - cp932::FirstTrail]);
        }
        AsciiAsIs = true;
        for (uint32_t b = 0; b < 0x80; ++b) {
            if (Singles[b] != (1u << 24 | b)) AsciiAsIs = false;
        }
    }

    // Appends the UTF-8 of [p, end) to out, which has room for three bytes per input byte and
    // one more; returns the new end of out.
    char* Convert(const unsigned char* p, const unsigned char* end, char* out) const {
        while (p < end) {
            unsigned char b = *p;
            if (b < 0x80 && AsciiAsIs) {
                *out++ = static_cast<char>(b);
                ++p;
                continue;
            }
            uint32_t entry = 0;
            if (PairRow[b] != NoRow && p + 1 < end) entry = Pairs[PairRow[b] + p[1]];
            if (entry != 0) {
                p += 2;
            } else {
                entry = Singles[b] != 0 ? Singles[b] : Replacement;
                p += 1;
            }
            const uint32_t bytes = entry & 0xFFFFFF;
            std::memcpy(out, &bytes, 4);  // little-endian: the first byte first
            out += entry >> 24;
        }
        return out;
    }

  private:
    // The table's entry for a code point of the Basic Multilingual Plane (0 for None).
    static uint32_t Utf8Entry(uint16_t codePoint) {
        if (codePoint == cp932::None) return 0;
        if (codePoint < 0x80) return 1u << 24 | codePoint;
        if (codePoint < 0x800)
            return 2u << 24 | (0x80u | (codePoint & 0x3Fu)) << 8 | (0xC0u | codePoint >> 6);
        return 3u << 24 | (0x80u | (codePoint & 0x3Fu)) << 16 |
               (0x80u | (codePoint >> 6 & 0x3Fu)) << 8 | (0xE0u | codePoint >> 12);
    }

    static constexpr uint32_t Replacement = 3u << 24 | 0xBDBFEF;  // U+FFFD
    static constexpr uint32_t NoRow = UINT32_MAX;
    std::array<uint32_t, 256> Singles{};
    std::array<uint32_t, 256> PairRow{};  // where a first byte's 256 pairs begin
    std::vector<uint32_t> Pairs;
    bool AsciiAsIs = false;
};

const TUtf8Table& Utf8Table() {
    static const TUtf8Table table;
    return table;
}

// Code point -> CP932 code for the whole Basic Multilingual Plane: the highest code that decodes
// to it, then iconv's own choices where it differs.
class TEncodeTable {
  public:
    TEncodeTable() {
        Codes.fill(cp932::None);
        for (uint16_t b = 0; b < 256; ++b) Claim(cp932::Singles[b], b);
        for (const cp932::TRow& row : cp932::Rows) {
            for (unsigned trail = cp932::FirstTrail; trail <= cp932::LastTrail; ++trail)
                Claim(row.CodePoints[trail - cp932::FirstTrail],
                      static_cast<uint16_t>(row.Lead << 8 | trail));
        }
        for (const cp932::TEncodeException& e : cp932::EncodeExceptions)
            Codes[e.CodePoint] = e.Code;
    }
    uint16_t operator[](uint32_t codePoint) const {
        return codePoint < Codes.size() ? Codes[codePoint] : cp932::None;
    }

  private:
    // Codes come in rising order, so the last claim, the highest code, stays.
    void Claim(uint16_t codePoint, uint16_t code) {
        if (codePoint != cp932::None) Codes[codePoint] = code;
    }

    std::array<uint16_t, 0x10000> Codes;
};

const TEncodeTable& EncodeTable() {
    static const TEncodeTable table;
    return table;
}

// The code point of the well-formed UTF-8 character at the start of bytes and its length, or a
// length of 0 when the bytes start none below U+10000: CP932 holds nothing above it, so a
// longer sequence is refused as a malformed one is.
struct TCodePoint {
    uint32_t Value = 0;
    size_t Length = 0;
};

TCodePoint BmpCodePointAt(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char b = p[0];
    if (b < 0x80) return {b, 1};
    auto continuation = [&](size_t i, unsigned char low, unsigned char high) {
        return i < bytes.size() && p[i] >= low && p[i] <= high;
    };
    if (b >= 0xC2 && b <= 0xDF) {
        if (!continuation(1, 0x80, 0xBF)) return {};
        return {(b & 0x1Fu) << 6 | (p[1] & 0x3Fu), 2};
    }
    if (b >= 0xE0 && b <= 0xEF) {
        const unsigned char low = b == 0xE0 ? 0xA0 : 0x80;   // no overlong forms
        const unsigned char high = b == 0xED ? 0x9F : 0xBF;  // no surrogates
        if (!continuation(1, low, high) || !continuation(2, 0x80, 0xBF)) return {};
        return {(b & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu), 3};
    }
    return {};
}

void AppendCode(std::string& out, uint16_t code) {
    if (code >= 0x100) out += static_cast<char>(code >> 8);
    out += static_cast<char>(code & 0xFF);
}

}  // namespace

void AppendCp932AsUtf8(std::string& out, std::string_view cp932) {
    const size_t start = out.size();
    out.resize(start + cp932.size() * 3 + 1);
    const auto* in = reinterpret_cast<const unsigned char*>(cp932.data());
    char* end = Utf8Table().Convert(in, in + cp932.size(), out.data() + start);
    out.resize(static_cast<size_t>(end - out.data()));
}

std::string Cp932ToUtf8(const std::string& cp932) {
    std::string out;
    AppendCp932AsUtf8(out, cp932);
    return out;
}

uint16_t CodePointToCp932(uint32_t codePoint) {
    return EncodeTable()[codePoint];
}

std::string Utf8ToCp932(const std::string& utf8) {
    const TEncodeTable& codes = EncodeTable();
    std::string out;
    out.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        const TCodePoint c = BmpCodePointAt(std::string_view(utf8).substr(at));
        const uint16_t code = c.Length != 0 ? codes[c.Value] : cp932::None;
        if (code == cp932::None) {
            throw EConvertError("the text has a character at byte " + std::to_string(at + 1) +
                                " that the Japanese code page (CP932) cannot hold");
        }
        AppendCode(out, code);
        at += c.Length;
    }
    return out;
}

void AppendCp932AsEucJp(std::string& out, std::string_view cp932) {
    for (size_t i = 0; i < cp932.size(); ++i) {
        const auto lead = static_cast<unsigned char>(cp932[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            continue;
        }
        if (lead >= 0xA1 && lead <= 0xDF) {  // half-width katakana
            out += '\x8E';
            out += static_cast<char>(lead);
            continue;
        }
        if (!IsDBCSLeadByte(lead) || i + 1 == cp932.size()) {
            out += '?';
            continue;
        }
        const auto trail = static_cast<unsigned char>(cp932[++i]);
        // Shift_JIS's arithmetic: a lead byte stands for two rows, the trail byte says which
        // and the cell.
        const int pair = lead <= 0x9F ? lead - 0x71 : lead - 0xB1;
        int row, cell;
        if (trail >= 0x9F) {
            row = pair * 2 + 2;
            cell = trail - 0x7E;
        } else {
            row = pair * 2 + 1;
            cell = trail - (trail >= 0x80 ? 0x20 : 0x1F);
        }
        const bool inJis = row >= 0x21 && row <= 0x7E && cell >= 0x21 && cell <= 0x7E &&
                           trail != 0x7F && trail >= 0x40 && trail <= 0xFC;
        if (!inJis) {
            out += '?';
            continue;
        }
        out += static_cast<char>(row | 0x80);
        out += static_cast<char>(cell | 0x80);
    }
}
