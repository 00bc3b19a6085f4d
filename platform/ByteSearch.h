// Finding a string of bytes in a buffer, as the C library offers it where it has memmem (a
// linear search, glibc's two-way algorithm) and by the program's own loop where it does not
// (MinGW's run time). The fast search uses it where no vector path applies. Implementations:
// platform/posix/ByteSearch.cpp, platform/windows/ByteSearch.cpp; tested by grep_fast_test.
#pragma once

#include <cstddef>

// The first place of needle[0, needleSize) in haystack[0, size); nullptr when there is none.
// An empty needle is found at the start.
const char* FindBytes(const char* haystack, size_t size, const char* needle, size_t needleSize);
