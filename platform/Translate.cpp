// Message lookup through the C library's gettext, and placeholder substitution.
#include "platform/Translate.h"

#include <libintl.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <system_error>

namespace {

constexpr const char* TextDomain = "fromv075tov08";

// <the running program's folder>/../share/locale, or the system's folder when the program
// cannot find itself (no /proc).
std::string CatalogFolder() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || program.empty()) return "/usr/share/locale";
    return (program.parent_path().parent_path() / "share" / "locale").string();
}

}  // namespace

void InitTranslation() {
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    bindtextdomain(TextDomain, CatalogFolder().c_str());
    bind_textdomain_codeset(TextDomain, "UTF-8");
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
