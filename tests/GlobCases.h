// The GLOB matcher's table of rules and corners, shared by glob_match_test.cpp (every system:
// the expected answers) and glob_match_posix_test.cpp (the same rows against the C library's
// fnmatch, the matcher the common grep uses on Linux).
#pragma once

#include <vector>

struct GlobCase {
    const char* Glob;
    const char* Name;
    bool Matches;
};

inline std::vector<GlobCase> GlobRulesAndCorners() {
    return {
        {"*.txt", "a.txt", true},
        {"*.txt", "a.txt.bak", false},
        {"*.txt", ".txt", true},  // a leading "." is no different
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"*/*", "sub/x", true},  // "*" matches "/" too
        {"**a", "bba", true},
        {"?", "", false},
        {"??", "ab", true},
        {"???", "ab", false},
        {"?", "\xE4\xBC\x9A", false},  // 会 in UTF-8 is three bytes
        {"???", "\xE4\xBC\x9A", true},
        {"\\*", "*", true},
        {"\\*", "a", false},
        {"a\\", "a", false},  // a "\" at the end matches nothing
        {"a\\", "a\\", false},
        {"\\\\", "\\", true},
        {"[abc]", "b", true},
        {"[abc]", "d", false},
        {"[a-c]x", "bx", true},
        {"[c-a]", "b", false},  // a reversed range is empty
        {"[!a-c]", "d", true},
        {"[!a-c]", "b", false},
        {"[^a-c]", "d", true},
        {"[]]", "]", true},  // "]" first stands for itself
        {"[!]]", "]", false},
        {"[!]]", "a", true},
        {"[]-a]", "^", true},  // the range "]" to "a"
        {"[a-]", "-", true},   // "-" last stands for itself
        {"[-a]", "-", true},
        {"[a-c-e]", "-", true},
        {"[a-c-e]", "d", false},
        {"[a-", "a", false},  // a range with no end
        {"[\\]]", "]", true},
        {"[\\!a]", "!", true},
        {"[a\\-c]", "b", false},  // an escaped "-" is no range
        {"[a\\-c]", "-", true},
        {"[[:digit:]]", "7", true},
        {"[[:digit:]]", "x", false},
        {"[![:alpha:]]", "1", true},
        {"[[:upper:][:digit:]]", "Q", true},
        {"[[:alpha:]-z]", "-", true},    // no range from a class
        {"[[:bogus:]]", "b", false},     // an unknown class
        {"[[:punct:]]", "\xE4", false},  // classes are ASCII
        {"[[=a=]]", "a", true},
        {"[[.a.]-c]", "b", true},
        {"[", "[", true},  // an unclosed "[" stands for itself
        {"[a", "[a", true},
        {"[a", "a", false},
        {"[!", "[!", true},  // the "!" too
        {"[[", "[[", true},  // even where the byte is in the unclosed set
        {"[[-", "[[-", true},
        {"[*", "[xyz", true},
        {"[\xE4\xBC\x9A]", "\xBC", true},  // a set of bytes, not of characters
        {"[\x80-\xFF]", "\xE4", true},     // ranges by byte value
        {"\x83\\", "\x83\\", false},       // CP932 ソ: its trail byte is a "\" to the GLOB
        {"\x83\\\\", "\x83\\", true},
    };
}
