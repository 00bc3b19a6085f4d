// Reading pattern text one character code at a time. A code is a single byte, or lead byte
// * 256 + trail byte for a two-byte CP932 character; code 0 stands for the end of the text
// (and for a zero byte inside it). Indexes are 1-based byte indexes, taken by reference and
// moved past what was read; Length + 1 is just past the end. Tested by regex_front_test.
#pragma once

#include <cstdint>
#include <string>

// The 12 characters with a meaning of their own outside brackets, in this order:
// ^ ( | ) + * ? . [ ] $ backslash.
extern const uint16_t MetaChars[12];

// The code at index, moving index past it; 0 (index unchanged) below 1 or past the end.
// A lead byte as the last byte raises ERegExpParser at its index.
uint16_t GetWChar(const std::string& text, int32_t& index);
// Steps index back over the character that ends just before it.
void UnGetWChar(const std::string& text, int32_t& index);
// True when the byte at the 1-based place is the second byte of a two-byte character.
bool IsTrailByte(const std::string& text, int32_t place);
// One or two bytes: two when the code's high byte is a lead byte, else the low byte alone.
std::string WCharToStr(uint16_t code);
int HexDigitValue(uint16_t code);
int OctDigitValue(uint16_t code);
// The character after a backslash (index stands just past the backslash), escapes decoded:
// \b \n \r \t, \x with 1-4 hex digits, 1-6 octal digits up to 0xFFFF, anything else itself.
uint16_t GetEscapedWChar(const std::string& text, int32_t& index);
// Index stands just past the "x".
uint16_t GetHexWChar(const std::string& text, int32_t& index);
// Index stands on the first octal digit.
uint16_t GetOctWChar(const std::string& text, int32_t& index);
// The text with a backslash before every metacharacter; two-byte characters stay whole.
std::string QuoteMetaChars(const std::string& text);
