// Reads the compiled catalog (the GNU .mo layout) that the build places into the program: a
// header, then two tables of (length, offset) pairs, one for the English texts and one for
// their translations, in the same order.
#include "platform/JapaneseCatalog.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <unordered_map>

extern const unsigned char JapaneseCatalogBytes[];
extern const std::size_t JapaneseCatalogSize;

namespace {

constexpr uint32_t Magic = 0x950412de;

class Catalog {
  public:
    Catalog() {
        if (JapaneseCatalogSize < 20) return;
        uint32_t magic = Word(0);
        Swapped = magic != Magic;
        if (Swapped && Word(0) != Magic) return;
        uint32_t count = Word(8);
        uint32_t englishTable = Word(12);
        uint32_t japaneseTable = Word(16);
        for (uint32_t i = 0; i < count; ++i) {
            const char* english = Text(englishTable + 8 * i);
            const char* japanese = Text(japaneseTable + 8 * i);
            if (english && japanese && *english) Texts.emplace(english, japanese);
        }
    }

    const char* Find(const char* english) const {
        auto found = Texts.find(english);
        return found == Texts.end() ? english : found->second;
    }

  private:
    uint32_t Word(std::size_t offset) const {
        if (offset + 4 > JapaneseCatalogSize) return 0;
        uint32_t value;
        std::memcpy(&value, JapaneseCatalogBytes + offset, 4);
        return Swapped ? __builtin_bswap32(value) : value;
    }

    // The NUL-ended text the table entry at entryOffset points at; nullptr when it lies
    // outside the catalog.
    const char* Text(std::size_t entryOffset) const {
        uint32_t length = Word(entryOffset);
        uint32_t offset = Word(entryOffset + 4);
        if (std::size_t{offset} + length >= JapaneseCatalogSize) return nullptr;
        if (JapaneseCatalogBytes[offset + length] != 0) return nullptr;
        return reinterpret_cast<const char*>(JapaneseCatalogBytes + offset);
    }

    bool Swapped = false;
    std::unordered_map<std::string_view, const char*> Texts;
};

}  // namespace

const char* JapaneseText(const char* english) {
    static const Catalog catalog;
    return catalog.Find(english);
}
