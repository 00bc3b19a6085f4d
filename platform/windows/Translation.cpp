// Message lookup on Windows: the Japanese catalog built into the program, or the English of
// the source. The language is the one the environment names (LC_ALL, LC_MESSAGES, LANG: the
// first that is set, as on POSIX, so that a shell or a test can choose), else the user's
// display language. Tested by tool_language_test under Wine (scripts/test).
#include <cstdlib>
#include <string_view>

#include "platform/JapaneseCatalog.h"
#include "platform/Translate.h"
#include "platform/windows/WindowsSupport.h"

namespace {

bool Japanese = false;

// The language the environment names; empty when it names none.
std::string_view NamedLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return {};
}

}  // namespace

namespace windows {

bool JapaneseChosen() {
    return Japanese;
}

}  // namespace windows

void InitTranslation() {
    std::string_view named = NamedLanguage();
    if (!named.empty())
        Japanese = named.substr(0, 2) == "ja";
    else
        Japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
}

const char* Translate(const char* english) {
    return Japanese ? JapaneseText(english) : english;
}

bool LocaleIsCp932() {
    return false;  // the console and the command line reach the program as UTF-16
}

bool LocaleIsEucJp() {
    return false;  // as above
}
