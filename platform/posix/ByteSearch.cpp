// Byte string search on POSIX: the C library's memmem (see ByteSearch.h).
#include "platform/ByteSearch.h"

#include <string.h>

const char* FindBytes(const char* haystack, size_t size, const char* needle, size_t needleSize) {
    return static_cast<const char*>(memmem(haystack, size, needle, needleSize));
}
