// Reads the compiled catalog (the GNU .mo layout) that the build places into the program: a
// header, then two tables of (length, offset) pairs, one for the English texts, sorted, and one
// for their translations, in the same order. A lookup is a binary search straight in those
// bytes: nothing is allocated, so even the message that memory ran out can be found.
#include "platform/JapaneseCatalog.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern const unsigned char JapaneseCatalogBytes[];
extern const std::size_t JapaneseCatalogSize;

namespace {

constexpr uint32_t Magic = 0x950412de;

bool Swapped() {
    uint32_t magic = 0;
    if (JapaneseCatalogSize >= 4) std::memcpy(&magic, JapaneseCatalogBytes, 4);
    return magic != Magic;  // written on a machine of the other byte order
}

uint32_t Word(std::size_t offset) {
    if (offset + 4 > JapaneseCatalogSize) return 0;
    uint32_t value;
    std::memcpy(&value, JapaneseCatalogBytes + offset, 4);
    static const bool swapped = Swapped();
    return swapped ? __builtin_bswap32(value) : value;
}

// The NUL-ended text the table entry at entryOffset points at; nullptr when it lies outside
// the catalog.
const char* Text(std::size_t entryOffset) {
    uint32_t length = Word(entryOffset);
    uint32_t offset = Word(entryOffset + 4);
    if (std::size_t{offset} + length >= JapaneseCatalogSize) return nullptr;
    if (JapaneseCatalogBytes[offset + length] != 0) return nullptr;
    return reinterpret_cast<const char*>(JapaneseCatalogBytes + offset);
}

bool Valid() {
    uint32_t magic = Word(0);
    return JapaneseCatalogSize >= 20 && (magic == Magic || __builtin_bswap32(magic) == Magic);
}

}  // namespace

const char* JapaneseText(const char* english) {
    if (!Valid() || *english == '\0') return english;
    const uint32_t count = Word(8);
    const uint32_t englishTable = Word(12);
    const uint32_t japaneseTable = Word(16);
    uint32_t low = 0, high = count;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        const char* candidate = Text(englishTable + 8 * std::size_t{middle});
        if (candidate == nullptr) return english;
        int order = std::strcmp(candidate, english);
        if (order == 0) {
            const char* japanese = Text(japaneseTable + 8 * std::size_t{middle});
            return japanese ? japanese : english;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return english;
}
