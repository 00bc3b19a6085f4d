// The language of the conversion's messages (conversion/RunMessages, conversion/ErrorReasons). They
// are shared by the window, which speaks Japanese in every locale, and by scdconv, which speaks the
// user's language. Each message is written once: its English in the source, marked N_() for the
// catalog, and its Japanese in po/ja.po; the window reads that Japanese from the catalog built
// into the program, scdconv through gettext.
// Tested by tool_language_test (scdconv's messages) and conversion_run_test.
#pragma once

#include <string>

namespace runmsg {

// From now on the messages follow the locale (gettext) instead of being Japanese (false: back to
// Japanese). scdconv calls it once, after InitTranslation.
void UseUserLanguage(bool user = true);

// The message in the chosen language, as CP932 text.
std::string Text(const char* english);

}  // namespace runmsg
