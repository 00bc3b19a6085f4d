// The choice between the built-in Japanese catalog and the user's locale.
#include "conversion/MessageLanguage.h"

#include <atomic>

#include "platform/Cp932.h"
#include "platform/JapaneseCatalog.h"
#include "platform/Translate.h"

namespace runmsg {

namespace {

std::atomic<bool> UserLanguage{false};

}  // namespace

void UseUserLanguage(bool user) {
    UserLanguage = user;
}

std::string Text(const char* english) {
    return Utf8ToCp932(UserLanguage ? Translate(english) : JapaneseText(english));
}

}  // namespace runmsg
