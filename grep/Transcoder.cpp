// Turning UTF-16, EUC-JP and ISO-2022-JP into UTF-8; see Transcoder.h.
#include "grep/Transcoder.h"

#include "platform/Cp932.h"

namespace {

// Picks the length from the code point: 1 byte below 0x80, 2 below 0x800, 3 below 0x10000,
// otherwise 4. For example, 0xE9 takes the two-byte branch: 0xC0|(0xE9>>6) gives 0xC3, and
// 0x80|(0xE9&0x3F) gives 0xA9.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

constexpr uint32_t Replacement = 0xFFFD;

// The CP932 code of JIS X 0208 row/cell bytes (each 0x21..0x7E), as Shift_JIS arranges them.
uint16_t JisToCp932(unsigned j1, unsigned j2) {
    // For odd rows the trail rises from 0x40 and for even rows from 0x9F. For example, (0x21,0x21)
    // gives lead 0x22/2+0x70 = 0x81 and trail 0x21+0x1F = 0x40, so 0x8140. (0x30,0x21) gives lead
    // 0x31/2+0x70 = 0x88 and trail 0x21+0x7E = 0x9F, so 0x889F.
    unsigned lead = (j1 + 1) / 2 + (j1 <= 0x5E ? 0x70 : 0xB0);
    unsigned trail = (j1 % 2 == 1) ? j2 + (j2 <= 0x5F ? 0x1F : 0x20) : j2 + 0x7E;
    return static_cast<uint16_t>(lead << 8 | trail);
}

// The UTF-8 of a CP932 code (one or two bytes); U+FFFD where CP932 has no character there.
void AppendCp932Code(std::string& out, uint16_t code) {
    // A code above 0xFF is two bytes, lead first. Anything else is a single byte, as for
    // half-width katakana.
    std::string bytes;
    if (code > 0xFF) bytes += static_cast<char>(code >> 8);
    bytes += static_cast<char>(code & 0xFF);
    AppendCp932AsUtf8(out, bytes);
}

bool InRange(unsigned char b, unsigned low, unsigned high) {
    return b >= low && b <= high;
}

}  // namespace

const char* EncodingName(TTextEncoding encoding) {
    switch (encoding) {
        case TTextEncoding::Utf16Le:
            return "utf-16le";
        case TTextEncoding::Utf16Be:
            return "utf-16be";
        case TTextEncoding::EucJp:
            return "euc-jp";
        case TTextEncoding::Iso2022Jp:
            return "iso-2022-jp";
    }
    return "";
}

void TTranscoder::Convert(std::string_view bytes, bool atEnd, std::string& out) {
    // Base is the input offset of the first byte converted this time. Pending bytes were already
    // counted in Given, so Base backs up over them. For example, Given 100 with 1 byte pending
    // gives Base 99. After 50 new bytes, Given is 150 and the 51 joined bytes start at offset 99.
    Base = Given - Pending.size();
    Given += bytes.size();
    // Declared outside the branch so that bytes, which views it, stays valid through the
    // conversion below.
    std::string joined;
    if (!Pending.empty()) {
        joined = Pending + std::string(bytes);
        Pending.clear();
        bytes = joined;
    }
    switch (Encoding) {
        case TTextEncoding::Utf16Le:
        case TTextEncoding::Utf16Be:
            ConvertUtf16(bytes, atEnd, out);
            break;
        case TTextEncoding::EucJp:
            ConvertEucJp(bytes, atEnd, out);
            break;
        case TTextEncoding::Iso2022Jp:
            ConvertIso2022Jp(bytes, atEnd, out);
            break;
    }
}

void TTranscoder::ConvertUtf16(std::string_view bytes, bool atEnd, std::string& out) {
    const bool big = Encoding == TTextEncoding::Utf16Be;
    auto unit = [&](size_t i) -> uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return big ? (a << 8 | b) : (b << 8 | a);
    };
    size_t i = 0;
    // A byte order mark is skipped only at the very start of the input. Started stops a later
    // U+FEFF from being dropped, and SourceOffset sets it for lines after the first.
    if (!Started && bytes.size() >= 2) {
        Started = true;
        if (unit(0) == 0xFEFF) i = 2;
    }
    for (; i + 1 < bytes.size(); i += 2) {
        uint32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF) {
            // A high half needs four bytes from i. With fewer, it waits for the next block, or at
            // the end becomes one U+FFFD.
            if (i + 3 >= bytes.size()) {
                if (!atEnd) break;  // the low half comes with the next block
                AppendUtf8(out, Replacement);
                continue;
            }
            const uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        // A lone half of either kind becomes U+FFFD. A high half followed by something other than
        // a low half falls through here, and the unit after it is read afresh on the next pass.
        AppendUtf8(out, c >= 0xD800 && c <= 0xDFFF ? Replacement : c);
        if (c == '\n' || c == '\r') LineEndAt(i + 2, c == '\r');
    }
    // An odd byte left over is half a unit. It waits in Pending, or at the end becomes U+FFFD.
    if (i < bytes.size()) {
        if (atEnd)
            AppendUtf8(out, Replacement);
        else
            Pending.assign(bytes.substr(i));
    }
}

void TTranscoder::ConvertEucJp(std::string_view bytes, bool atEnd, std::string& out) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            if (b == '\n' || b == '\r') LineEndAt(i, b == '\r');
            continue;
        }
        // 0x8F leads a three-byte JIS X 0212 character, and every other byte from 0x80 up leads
        // two. At the end, a cut-off sequence gives one U+FFFD for all its bytes.
        const size_t length = b == 0x8F ? 3 : 2;
        if (i + length > bytes.size()) {
            if (atEnd) {
                AppendUtf8(out, Replacement);
                i = bytes.size();
            } else {
                Pending.assign(bytes.substr(i));
            }
            break;
        }
        const auto c = static_cast<unsigned char>(bytes[i + 1]);
        if (b == 0x8E && InRange(c, 0xA1, 0xDF)) {
            AppendCp932Code(out, c);  // half-width katakana: the same byte in CP932
        } else if (InRange(b, 0xA1, 0xFE) && InRange(c, 0xA1, 0xFE)) {
            AppendCp932Code(out, JisToCp932(b - 0x80, c - 0x80));
        } else if (b == 0x8F) {
            AppendUtf8(out, Replacement);  // JIS X 0212: not in CP932
        } else {
            AppendUtf8(out, Replacement);
            ++i;  // one byte that breaks the rules; what follows is read afresh
            continue;
        }
        i += length;
    }
}

void TTranscoder::ConvertIso2022Jp(std::string_view bytes, bool atEnd, std::string& out) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B) {
            // A possible escape with fewer than three bytes waits for more. At the end it matches
            // none of the sequences below, so the ESC passes through as it is.
            if (i + 3 > bytes.size() && !atEnd) {
                Pending.assign(bytes.substr(i));
                return;
            }
            const std::string_view escape = bytes.substr(i, 3);
            if (escape == "\x1B(B" || escape == "\x1B(J") {
                Set = TIsoSet::Ascii;
            } else if (escape == "\x1B$@" || escape == "\x1B$B") {
                Set = TIsoSet::Jis0208;
            } else if (escape == "\x1B(I") {
                Set = TIsoSet::HalfWidthKana;
            } else {
                out += '\x1B';  // not a sequence of this encoding: the byte as it is
                ++i;
                continue;
            }
            i += 3;
            continue;
        }
        // A line end returns to ASCII, as every writer of the encoding does before it.
        if (b == '\n' || b == '\r') Set = TIsoSet::Ascii;
        // In any set, control bytes, spaces and bytes outside 0x21..0x7E pass one by one. Bytes
        // from 0x80 up are not part of the encoding and become U+FFFD.
        if (Set == TIsoSet::Ascii || b < 0x21 || b > 0x7E) {
            if (b < 0x80)
                out += static_cast<char>(b);
            else
                AppendUtf8(out, Replacement);
            ++i;
            if (b == '\n' || b == '\r') LineEndAt(i, b == '\r');
            continue;
        }
        if (Set == TIsoSet::HalfWidthKana) {
            // Bytes 0x21..0x5F are the kana at 0xA1..0xDF in CP932. Other bytes give code 0.
            AppendCp932Code(out, b <= 0x5F ? static_cast<uint16_t>(b + 0x80) : 0);
            ++i;
            continue;
        }
        // A two-byte character needs both bytes. A lone last byte waits in Pending, or at the end
        // becomes one U+FFFD.
        if (i + 2 > bytes.size()) {
            if (atEnd) {
                AppendUtf8(out, Replacement);
                ++i;
            } else {
                Pending.assign(bytes.substr(i));
            }
            return;
        }
        const auto c = static_cast<unsigned char>(bytes[i + 1]);
        // A trail outside 0x21..0x7E still consumes both bytes.
        if (InRange(c, 0x21, 0x7E))
            AppendCp932Code(out, JisToCp932(b, c));
        else
            AppendUtf8(out, Replacement);
        i += 2;
    }
}

// Starts recording line starts with line lineNo at lineStart. Setting Given this way makes the
// next Convert's Base equal next, the offset of the first byte still to be converted.
void TTranscoder::NoteLineStarts(uint64_t lineNo, uint64_t lineStart, uint64_t next) {
    Noting = true;
    Starts.assign(1, lineStart);
    FirstNoted = lineNo;
    Given = next + Pending.size();
}

// A line end ends just before index of the bytes being converted.
void TTranscoder::LineEndAt(size_t index, bool cr) {
    if (!Noting) return;
    const uint64_t after = Base + index;
    const uint64_t unit =
        Encoding == TTextEncoding::Utf16Le || Encoding == TTextEncoding::Utf16Be ? 2 : 1;
    // A CR followed at once by an LF is one line end: the LF moves the start recorded for the CR
    // to just after itself. For example, a CR at index 9 records Base+10, and an LF at index 10
    // replaces that with Base+11. A lone CR or LF ends a line by itself.
    if (!cr && CrEnd == after - unit) {
        Starts.back() = after;  // the LF of a CR LF: the line starts after it
    } else {
        Starts.push_back(after);
    }
    CrEnd = cr ? after : UINT64_MAX;
}

std::optional<uint64_t> TTranscoder::LineStart(uint64_t lineNo) const {
    if (!Noting || lineNo < FirstNoted || lineNo - FirstNoted >= Starts.size()) return std::nullopt;
    return Starts[static_cast<size_t>(lineNo - FirstNoted)];
}

void TTranscoder::ForgetLinesBefore(uint64_t lineNo) {
    // At least one start is always kept, so the line being read keeps its offset.
    while (FirstNoted < lineNo && Starts.size() > 1) {
        Starts.pop_front();
        ++FirstNoted;
    }
}

// Re-converts the line one byte at a time with a fresh transcoder until its output grows past
// utf8Offset. It returns how many source bytes had been fed when nothing was last left pending, so
// the result falls on a character or escape boundary. For example, with EUC-JP bytes 'a' A4 A2 and
// offset 1: after 'a' the output is 1 byte with nothing pending, so the count is 1. A4 stays
// pending, A2 pushes the output past 1, and the result is 1.
size_t TTranscoder::SourceOffset(TTextEncoding encoding, std::string_view sourceLine,
                                 size_t utf8Offset, bool firstLine) {
    TTranscoder again(encoding);
    again.Started = !firstLine;
    std::string out;
    size_t before = 0;  // bytes given when the last whole character (or escape) was done
    for (size_t i = 0; i < sourceLine.size(); ++i) {
        again.Convert(sourceLine.substr(i, 1), false, out);
        if (out.size() > utf8Offset) break;
        if (again.Pending.empty()) before = i + 1;
    }
    return before;
}

bool StartsWithUtf16Mark(std::string_view bytes, TTextEncoding& encoding) {
    // Looks only at the first two bytes. encoding is set only when one of the marks is there.
    if (bytes.substr(0, 2) == "\xFF\xFE") {
        encoding = TTextEncoding::Utf16Le;
        return true;
    }
    if (bytes.substr(0, 2) == "\xFE\xFF") {
        encoding = TTextEncoding::Utf16Be;
        return true;
    }
    return false;
}

// True only when every byte from 0x80 up starts a well-formed EUC-JP sequence and some lead falls
// in the hiragana or katakana rows. Plain ASCII gives false. A sequence cut off at the end is not
// held against the input.
bool LooksEucJp(std::string_view bytes) {
    bool kana = false;
    for (size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        const size_t length = b == 0x8F ? 3 : 2;
        if (i + length > bytes.size()) return kana;  // cut off at the end
        const auto c = static_cast<unsigned char>(bytes[i + 1]);
        const bool wellFormed = (b == 0x8E && InRange(c, 0xA1, 0xDF)) ||
                                (InRange(b, 0xA1, 0xFE) && InRange(c, 0xA1, 0xFE)) ||
                                (b == 0x8F && InRange(c, 0xA1, 0xFE) &&
                                 InRange(static_cast<unsigned char>(bytes[i + 2]), 0xA1, 0xFE));
        if (!wellFormed) return false;
        kana = kana || b == 0xA4 || b == 0xA5;  // the rows of hiragana and katakana
        i += length;
    }
    return kana;
}

bool LooksIso2022Jp(std::string_view bytes) {
    // Any byte from 0x80 up rules the encoding out. Otherwise the bytes must hold a JIS X 0208
    // designation escape.
    for (unsigned char b : bytes)
        if (b >= 0x80) return false;
    return bytes.find("\x1B$B") != std::string_view::npos ||
           bytes.find("\x1B$@") != std::string_view::npos;
}
