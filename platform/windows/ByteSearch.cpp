// Byte string search where the C library has no memmem: memchr finds each place of the first
// byte and memcmp checks the rest (see ByteSearch.h). Literals are short and the fast search
// prefers its vector path, so the simple loop is enough here.
#include <cstring>

#include "platform/ByteSearch.h"

const char* FindBytes(const char* haystack, size_t size, const char* needle, size_t needleSize) {
    if (needleSize == 0) return haystack;
    if (size < needleSize) return nullptr;
    const char* last = haystack + (size - needleSize);  // the last place a match can start
    for (const char* p = haystack; p <= last;) {
        const void* first = std::memchr(p, needle[0], static_cast<size_t>(last - p) + 1);
        if (first == nullptr) return nullptr;
        p = static_cast<const char*>(first);
        if (std::memcmp(p + 1, needle + 1, needleSize - 1) == 0) return p;
        ++p;
    }
    return nullptr;
}
