// Strict string-to-integer conversion.
#include "platform/StrToInt.h"

#include "platform/Exceptions.h"

namespace {

// Gives the value of one hexadecimal digit in either case, and -1 for any other character, which
// makes TryStrToInt reject the whole text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

bool TryStrToInt(std::string_view text, int32_t& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Any of "$", "x" or "0x" after the sign selects hexadecimal. For example, "-$1F" is a
    // negative hexadecimal number, while a lone "0" stays decimal zero.
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // Fails when nothing is left after the blanks, sign and prefix: "", "-" and "0x" all fail.
    if (i >= text.size()) return false;

    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        int digit =
            hex ? HexValue(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0) return false;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // The limit is checked after each digit, so the magnitude never grows beyond
        // 0xFFFFFFFF*16+15 and cannot overflow 64 bits.
        if (magnitude > 0xFFFFFFFFull) return false;
    }
    if (hex) {
        uint32_t bits = static_cast<uint32_t>(magnitude);
        // Negation wraps modulo 2^32: "-$1" becomes 0xFFFFFFFF, which is -1.
        if (negative) bits = 0u - bits;
        value = static_cast<int32_t>(bits);
        return true;
    }
    // A negative value may be one larger: "-2147483648" passes, "2147483648" fails.
    if (negative ? magnitude > 2147483648ull : magnitude > 2147483647ull) return false;
    value = static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                          : static_cast<int64_t>(magnitude));
    return true;
}

int32_t StrToInt(const std::string& text) {
    int32_t value = 0;
    if (!TryStrToInt(text, value))
        throw EConvertError("'" + text + "' is not a valid integer value");
    return value;
}
