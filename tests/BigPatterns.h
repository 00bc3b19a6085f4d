// Generators for the large patterns the limit and hostile-input suites feed the compiler:
// built in the test so that no megabyte fixture lives in the tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string Repeat(const std::string& piece, size_t times) {
    std::string s;
    s.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) s += piece;
    return s;
}

// Deterministic lower-case letters.
inline std::string Letters(size_t n, uint32_t seed = 1996) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        s += static_cast<char>('a' + (seed >> 16) % 26);
    }
    return s;
}

// `count` short words joined by `|`.
inline std::string Words(size_t count) {
    std::string s;
    for (size_t i = 0; i < count; ++i) s += (i ? "|" : "") + Letters(3 + i % 8, uint32_t(i));
    return s;
}
