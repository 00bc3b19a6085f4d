// Placeholder substitution for the translated messages; the catalog lookup itself is the
// system's (platform/posix/Translation.cpp, platform/windows/Translation.cpp). Tested by
// tool_language_test.
#include "platform/Translate.h"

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
