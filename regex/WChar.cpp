// Pattern characters and escapes.
#include "regex/WChar.h"

#include <algorithm>

#include "platform/Cp932.h"
#include "regex/Messages.h"
#include "regex/RegExpError.h"

// Reads CP932 pattern text one code at a time and decodes backslash escapes. GetWChar is the
// single reader: it moves a 1-based byte index past a one- or two-byte character, and UnGetWChar
// steps back using IsTrailByte's parity count. GetEscapedWChar hands off to GetHexWChar or
// GetOctWChar, which read digits through GetWChar and step back over the first non-digit they
// read. QuoteMetaChars reads until a zero code and rebuilds the text with WCharToStr.
const uint16_t MetaChars[12] = {'^', '(', '|', ')', '+', '*', '?', '.', '[', ']', '$', '\\'};

namespace {

unsigned char ByteAt(const std::string& text, int32_t index) {
    return static_cast<unsigned char>(text[index - 1]);
}

int32_t Length(const std::string& text) {
    return static_cast<int32_t>(text.size());
}

}  // namespace

uint16_t GetWChar(const std::string& text, int32_t& index) {
    // An index outside 1..Length is left unchanged and gives 0, which callers take as the end.
    if (index < 1 || index > Length(text)) return 0;
    unsigned char b = ByteAt(text, index);
    if (IsDBCSLeadByte(b)) {
        if (index == Length(text)) throw ERegExpParser(msg::BadDoubleByteChar, index);
        // For example, bytes 0x82 0xA0 give code 0x82A0.
        uint16_t code = static_cast<uint16_t>(b << 8 | ByteAt(text, index + 1));
        index += 2;
        return code;
    }
    index += 1;
    return b;
}

bool IsTrailByte(const std::string& text, int32_t place) {
    if (place <= 1) return false;
    // A run of lead-range bytes pairs up from its beginning, so an odd count of them right
    // before the place means the byte before it opens a character that this byte closes.
    int count = 0;
    // A trail byte may itself lie in the lead range, so only parity decides: in "\x82\xA0", place
    // 2 has one lead-range byte before it, an odd count, so it is a trail byte.
    for (int32_t i = place - 1; i >= 1 && IsDBCSLeadByte(ByteAt(text, i)); --i) ++count;
    return count % 2 == 1;
}

void UnGetWChar(const std::string& text, int32_t& index) {
    if (index <= 1) return;
    if (index == 2) {
        index = 1;
        return;
    }
    // The byte before index ends the previous character; if it is a trail byte, that character is
    // two bytes long.
    index -= IsTrailByte(text, index - 1) ? 2 : 1;
}

std::string WCharToStr(uint16_t code) {
    unsigned char high = static_cast<unsigned char>(code >> 8);
    char low = static_cast<char>(code & 0xFF);
    // Single-byte codes have high byte 0, which is not a lead byte, so they give one byte.
    if (IsDBCSLeadByte(high)) return std::string{static_cast<char>(high), low};
    return std::string(1, low);
}

int HexDigitValue(uint16_t code) {
    if (code >= '0' && code <= '9') return code - '0';
    if (code >= 'A' && code <= 'F') return code - 'A' + 10;
    if (code >= 'a' && code <= 'f') return code - 'a' + 10;
    return -1;
}

int OctDigitValue(uint16_t code) {
    return code >= '0' && code <= '7' ? code - '0' : -1;
}

uint16_t GetHexWChar(const std::string& text, int32_t& index) {
    uint16_t value = 0;
    int digits = 0;
    uint16_t c;
    while (true) {
        c = GetWChar(text, index);
        // A fifth digit is read before the loop stops, then stepped back over: "x12345" gives
        // 0x1234 and leaves "5" unread.
        if (c == 0 || HexDigitValue(c) < 0 || digits == 4) break;
        value = static_cast<uint16_t>(value * 16 + HexDigitValue(c));
        ++digits;
    }
    if (digits == 0) throw ERegExpParser(msg::BadHexCode, index);
    // A zero code did not move the index, so there is nothing to step back over.
    if (c != 0) UnGetWChar(text, index);
    return value;
}

uint16_t GetOctWChar(const std::string& text, int32_t& index) {
    uint32_t value = 0;
    int digits = 0;
    uint16_t c;
    while (true) {
        c = GetWChar(text, index);
        if (c == 0 || OctDigitValue(c) < 0 || digits == 6) break;
        uint32_t next = value * 8 + static_cast<uint32_t>(OctDigitValue(c));
        // Raises rather than truncating: "200000" reaches 0x10000 at its sixth digit.
        if (next > 0xFFFF) throw ERegExpParser(msg::BadOctalCode, index);
        value = next;
        ++digits;
    }
    if (digits == 0) throw ERegExpParser(msg::BadOctalCode, index);
    if (c != 0) UnGetWChar(text, index);
    return static_cast<uint16_t>(value);
}

uint16_t GetEscapedWChar(const std::string& text, int32_t& index) {
    uint16_t c = GetWChar(text, index);
    switch (c) {
        case 0:
            throw ERegExpParser(msg::CharNeededAfterBackslash, index);
        case 'b':
            return 0x08;
        case 'n':
            return 0x0A;
        case 'r':
            return 0x0D;
        case 't':
            return 0x09;
        case 'x':
            return GetHexWChar(text, index);
        default:
            if (OctDigitValue(c) >= 0) {
                // Steps back so that GetOctWChar reads this first digit itself.
                UnGetWChar(text, index);
                return GetOctWChar(text, index);
            }
            return c;
    }
}

std::string QuoteMetaChars(const std::string& text) {
    std::string result;
    int32_t index = 1;
    while (uint16_t c = GetWChar(text, index)) {
        if (std::find(std::begin(MetaChars), std::end(MetaChars), c) != std::end(MetaChars))
            result += '\\';
        result += WCharToStr(c);
    }
    return result;
}
