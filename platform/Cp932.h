// The Japanese code page: the lead-byte test the engine splits text by, and the conversions
// to and from UTF-8 that only the edges (terminal, window) use, from a table of glibc iconv's
// answers carried in the source (platform/Cp932Table.inc), so that every system converts alike.
// Tested in tests/platform_test.cpp, against iconv for every code in both directions.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// True for the first byte of a two-byte CP932 character: 0x81..0x9F and 0xE0..0xFC.
inline bool IsDBCSLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// CP932 bytes to UTF-8. Bytes that do not decode become U+FFFD, one per undecodable byte.
std::string Cp932ToUtf8(const std::string& cp932);
// The same, appended to out (no allocation for the converted text on its own).
void AppendCp932AsUtf8(std::string& out, std::string_view cp932);
// The same as EUC-JP, for a terminal of an EUC-JP locale: ASCII as it is, half-width katakana
// after 0x8E, the characters of JIS X 0208's rows (NEC's row 13 too) as their row and cell
// with the high bit; what EUC-JP cannot hold (CP932's user and IBM areas, stray bytes) as "?".
void AppendCp932AsEucJp(std::string& out, std::string_view cp932);

// The CP932 code of one code point, as iconv's UTF-8 -> CP932 gives it: a byte below 0x100, a
// pair as lead * 256 + trail, Cp932NoCode when CP932 cannot hold it (nothing above U+FFFF).
inline constexpr uint16_t Cp932NoCode = 0xFFFF;
uint16_t CodePointToCp932(uint32_t codePoint);

// UTF-8 to CP932. A character that CP932 cannot hold, or malformed UTF-8, raises EConvertError
// naming the place, because silently changing a pattern or a path would mislead the user.
std::string Utf8ToCp932(const std::string& utf8);
