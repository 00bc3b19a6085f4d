// The string-to-integer conversion that decides whether a month or day piece is a number.
// Tested by platform_test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Accepts leading blanks, one sign, then decimal digits, or hexadecimal digits after "$", "x" or
// "0x" (either case). Anything else - an empty text, a TAB, a trailing character, a decimal value
// outside the 32-bit signed range or a hexadecimal one above 0xFFFFFFFF - raises EConvertError
// naming the text. Hexadecimal values above 0x7FFFFFFF wrap to negative, as 32-bit values do.
int32_t StrToInt(const std::string& text);

// The same rules without the exception.
bool TryStrToInt(std::string_view text, int32_t& value);
