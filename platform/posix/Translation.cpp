// Message lookup on POSIX: the C library's gettext, with the catalog of <program>/../share/locale.
// Tested by tool_language_test.
#include <langinfo.h>
#include <libintl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/Translate.h"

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

const char* Translate(const char* english) {
    return dgettext(TextDomain, english);
}

namespace {

std::string Codeset() {
    std::string codeset = nl_langinfo(CODESET);
    std::transform(codeset.begin(), codeset.end(), codeset.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return codeset;
}

}  // namespace

bool LocaleIsCp932() {
    const std::string codeset = Codeset();
    return codeset == "WINDOWS-31J" || codeset == "CP932" || codeset == "SHIFT_JIS" ||
           codeset == "SJIS" || codeset == "MS_KANJI";
}

bool LocaleIsEucJp() {
    const std::string codeset = Codeset();
    return codeset == "EUC-JP" || codeset == "EUCJP" || codeset == "EUC-JP-MS" || codeset == "UJIS";
}
