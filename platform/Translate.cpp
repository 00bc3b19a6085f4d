// Message lookup through the C library's gettext, and placeholder substitution.
#include "platform/Translate.h"

#include <libintl.h>

namespace {
constexpr const char* TextDomain = "fromv075tov08";
}

const char* Translate(const char* english) { return dgettext(TextDomain, english); }

std::string Substitute(std::string_view format, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(format.size() + 32);
    for (size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c == '%' && i + 1 < format.size()) {
            char next = format[i + 1];
            if (next == '%') {
                out += '%';
                ++i;
                continue;
            }
            size_t index = static_cast<size_t>(next - '1');
            if (next >= '1' && next <= '9' && index < args.size()) {
                out += *(args.begin() + index);
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}
