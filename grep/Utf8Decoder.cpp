// UTF-8 -> CP932 for the search: the platform's code for every code point of the Basic
// Multilingual Plane (CP932 holds nothing above it), narrowed to what reads back as one
// character, in a flat table made once per process. Tested in tests/utf8_input_test.cpp.
#include "grep/Utf8Decoder.h"

#include <array>
#include <cstring>

#include "platform/Cp932.h"

namespace {

// Code point -> CP932: a byte below 0x100, a pair as lead * 256 + trail, 0 when CP932 cannot
// hold it.
class TCp932Table {
  public:
    TCp932Table() {
        for (uint32_t cp = 0x80; cp < Codes.size(); ++cp) Codes[cp] = ReadableCode(cp);
    }
    uint16_t operator[](uint32_t cp) const { return cp < Codes.size() ? Codes[cp] : 0; }
    const uint16_t* Data() const { return Codes.data(); }

  private:
    static uint16_t ReadableCode(uint32_t cp) {
        const uint16_t code = CodePointToCp932(cp);
        if (code == Cp932NoCode) return 0;
        // A lone byte must read back as one character: never a lead byte, never NUL, and ASCII
        // only for the two characters of JIS-Roman that CP932 keeps in ASCII's bytes - the yen
        // sign in the backslash's and the overline in the tilde's - so that "¥500" in a UTF-8
        // file is found by the "¥500" typed, as in a CP932 file (the line still prints as its
        // own bytes).
        if (code < 0x80) return cp == 0xA5 || cp == 0x203E ? code : 0;
        if (code < 0x100) return !IsDBCSLeadByte(static_cast<unsigned char>(code)) ? code : 0;
        return IsDBCSLeadByte(static_cast<unsigned char>(code >> 8)) ? code : 0;
    }

    std::array<uint16_t, 0x10000> Codes{};
};

const TCp932Table& Cp932Table() {
    static const TCp932Table table;
    return table;
}

void AppendUnmappable(std::string& out) {
    out += static_cast<char>(Utf8UnmappableLead);
    out += static_cast<char>(Utf8UnmappableTrail);
}

inline uint32_t CodePointOf(const unsigned char* p, size_t length) {
    switch (length) {
        case 2:
            return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
        case 3:
            return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        default:
            return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 |
                   (p[3] & 0x3Fu);
    }
}

// Decoded bytes of the character that starts at p (length from Utf8CharLength).
size_t DecodedLength(const unsigned char* p, size_t length) {
    if (length == 1) return p[0] < 0x80 ? 1 : 2;
    uint16_t code = Cp932Table()[CodePointOf(p, length)];
    return code != 0 && code < 0x100 ? 1 : 2;
}

}  // namespace

size_t Utf8CharLength(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char b = p[0];
    size_t length;
    unsigned char low = 0x80, high = 0xBF;  // the first continuation byte's range
    if (b < 0xC2) return 1;                 // ASCII, a stray continuation byte, an overlong lead
    if (b <= 0xDF) {
        length = 2;
    } else if (b <= 0xEF) {
        length = 3;
        if (b == 0xE0) low = 0xA0;   // no overlong forms
        if (b == 0xED) high = 0x9F;  // no surrogates
    } else if (b <= 0xF4) {
        length = 4;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 1;
    }
    for (size_t i = 1; i < length; ++i) {
        if (i == bytes.size()) return 0;
        const unsigned char c = p[i];
        if (i == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF)) return 1;
    }
    return length;
}

void AppendCodePointAsCp932(std::string& out, uint32_t codePoint) {
    const uint16_t code = Cp932Table()[codePoint];
    if (code == 0) {
        AppendUnmappable(out);
    } else if (code < 0x100) {
        out += static_cast<char>(code);
    } else {
        out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
    }
}

void TUtf8Decoder::Decode(std::string_view bytes, bool atEnd, std::string& out) {
    if (!Pending.empty()) {
        // Finish the characters that start in the cut-off bytes; a character has at most four
        // bytes, so three more always decide the first of them.
        const size_t pendingSize = Pending.size();
        const size_t take = std::min<size_t>(bytes.size(), 3);
        const std::string joined = Pending + std::string(bytes.substr(0, take));
        size_t at = 0;
        while (at < pendingSize) {
            size_t length = Utf8CharLength(std::string_view(joined).substr(at));
            if (length == 0) {
                if (!atEnd) {  // still cut off (then all of bytes is in joined): wait on
                    Pending = joined.substr(at);
                    return;
                }
                length = 1;
            }
            EmitChar(reinterpret_cast<const unsigned char*>(joined.data()) + at, length, out);
            at += length;
        }
        Pending.clear();
        bytes.remove_prefix(at - pendingSize);
    }
    size_t used = 0;
    DecodeFrom(bytes, atEnd, out, used);
    if (used < bytes.size()) Pending = std::string(bytes.substr(used));
}

void TUtf8Decoder::EmitChar(const unsigned char* p, size_t length, std::string& out) {
    if (length == 1) {
        if (p[0] < 0x80)
            out += static_cast<char>(p[0]);
        else
            AppendUnmappable(out);
    } else {
        const uint32_t cp = CodePointOf(p, length);
        if (!(cp == 0xFEFF && Seen == 0)) AppendCodePointAsCp932(out, cp);  // the mark goes
    }
    Seen += length;
}

TUtf8Decoder::TUtf8Decoder() : Codes(Cp932Table().Data()) {}

// The hot loop: ASCII runs copied eight bytes at a time, other characters through the table,
// written straight into out (sized for the worst case, two bytes per byte, then cut back).
void TUtf8Decoder::DecodeFrom(std::string_view bytes, bool atEnd, std::string& out, size_t& used) {
    const auto* base = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    const size_t start = out.size();
    out.resize(start + 2 * size);
    char* o = out.data() + start;
    size_t i = 0;
    while (i < size) {
        size_t run = i;
        uint64_t word;
        while (run + 8 <= size &&
               (std::memcpy(&word, base + run, 8), (word & 0x8080808080808080ull) == 0))
            run += 8;
        while (run < size && base[run] < 0x80) ++run;
        if (run > i) {
            std::memcpy(o, base + i, run - i);
            o += run - i;
            Seen += run - i;
            i = run;
            continue;
        }
        // The common case first: a kana or kanji, three bytes (E1..EC, EE, EF lead any two
        // continuation bytes; E0 and ED restrict the first, so they take the general way).
        const unsigned char b = base[i];
        size_t length;
        if (i + 2 < size && ((b >= 0xE1 && b <= 0xEC) || (b >= 0xEE && b <= 0xEF)) &&
            (base[i + 1] & 0xC0) == 0x80 && (base[i + 2] & 0xC0) == 0x80) {
            length = 3;
        } else {
            length = Utf8CharLength(bytes.substr(i));
            if (length == 0) {
                if (!atEnd) break;  // wait for the rest of the sequence
                length = 1;
            }
        }
        uint16_t code = 0;
        bool dropped = false;
        if (length > 1) {
            const uint32_t cp = CodePointOf(base + i, length);
            dropped = cp == 0xFEFF && Seen == 0;  // the byte order mark
            if (cp < 0x10000) code = Codes[cp];
        }
        if (dropped) {
        } else if (code == 0) {
            *o++ = static_cast<char>(Utf8UnmappableLead);
            *o++ = static_cast<char>(Utf8UnmappableTrail);
        } else if (code < 0x100) {
            *o++ = static_cast<char>(code);
        } else {
            *o++ = static_cast<char>(code >> 8);
            *o++ = static_cast<char>(code & 0xFF);
        }
        Seen += length;
        i += length;
    }
    out.resize(static_cast<size_t>(o - out.data()));
    used = i;
}

size_t Utf8OffsetOfDecoded(std::string_view original, std::string_view decodedLine,
                           size_t decodedOffset) {
    const auto* p = reinterpret_cast<const unsigned char*>(original.data());
    size_t from = 0, decoded = 0;
    while (decoded < decodedOffset && decoded < decodedLine.size() && from < original.size()) {
        size_t length = Utf8CharLength(original.substr(from));
        if (length == 0) length = 1;  // cut off at the line's end: each byte stood alone
        decoded += DecodedLength(p + from, length);
        from += length;
    }
    return decoded >= decodedLine.size() ? original.size() : from;
}
