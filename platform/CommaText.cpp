// Comma-list splitting.
#include "platform/CommaText.h"

#include "platform/Cp932.h"

namespace {

bool IsBlank(unsigned char c) {
    // Zero is left out because at() returns it past the text's end, where every loop must stop.
    return c >= 1 && c <= ' ';
}

// p stands on the opening quote; returns the unquoted item and leaves p past the closing quote.
std::string ExtractQuoted(const std::string& text, size_t& p) {
    std::string item;
    ++p;
    while (p < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[p]);
        if (c == '"') {
            ++p;
            // A doubled quote stands for one literal quote, and a single one closes the item:
            // "a""b" gives a"b.
            if (p >= text.size() || text[p] != '"') break;
            item += '"';
            ++p;
        } else if (IsDBCSLeadByte(c) && p + 1 < text.size()) {
            item.append(text, p, 2);
            p += 2;
        } else {
            item += static_cast<char>(c);
            ++p;
        }
    }
    return item;
}

}  // namespace

std::vector<std::string> SplitCommaText(const std::string& text) {
    std::vector<std::string> items;
    size_t p = 0;
    auto at = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0; };
    while (IsBlank(at(p))) ++p;
    while (at(p) != 0) {
        if (at(p) == '"') {
            items.push_back(ExtractQuoted(text, p));
        } else {
            size_t start = p;
            while (at(p) > ' ' && at(p) != ',') ++p;
            items.push_back(text.substr(start, p - start));
        }
        while (IsBlank(at(p))) ++p;
        // One comma is taken with the blanks after it, so "a,,b" gives "a", an empty item and "b",
        // while a trailing comma adds no item.
        if (at(p) == ',') {
            do ++p;
            while (IsBlank(at(p)));
        }
    }
    return items;
}
