// The Japanese code page: the lead-byte test the engine splits text by, and the conversions
// to and from UTF-8 that only the edges (terminal, window) use.
#pragma once

#include <string>
#include <string_view>

// True for the first byte of a two-byte CP932 character: 0x81..0x9F and 0xE0..0xFC.
inline bool IsDBCSLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// CP932 bytes to UTF-8. Bytes that do not decode become U+FFFD, one per undecodable byte.
// Table-driven: the table holds iconv's answer for every one- and two-byte code, made once.
std::string Cp932ToUtf8(const std::string& cp932);
// The same, appended to out (no allocation for the converted text on its own).
void AppendCp932AsUtf8(std::string& out, std::string_view cp932);
// The same conversion done by iconv itself, a call per text: what the table is made from and
// tested against.
std::string Cp932ToUtf8ByIconv(const std::string& cp932);

// UTF-8 to CP932. A character that CP932 cannot hold, or malformed UTF-8, raises EConvertError
// naming the place, because silently changing a pattern or a path would mislead the user.
std::string Utf8ToCp932(const std::string& utf8);
