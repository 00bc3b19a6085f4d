// The Japanese code page: the lead-byte test the engine splits text by, and the conversions
// to and from UTF-8 that only the edges (terminal, window) use.
#pragma once

#include <string>

// True for the first byte of a two-byte CP932 character: 0x81..0x9F and 0xE0..0xFC.
inline bool IsDBCSLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// CP932 bytes to UTF-8. Bytes that do not decode become U+FFFD, one per undecodable byte.
std::string Cp932ToUtf8(const std::string& cp932);

// UTF-8 to CP932. A character that CP932 cannot hold, or malformed UTF-8, raises EConvertError
// naming the place, because silently changing a pattern or a path would mislead the user.
std::string Utf8ToCp932(const std::string& utf8);
