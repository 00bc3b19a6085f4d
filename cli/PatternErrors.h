// The engine's error messages in the user's language. The engine raises its fixed Japanese
// texts (CP932); each has an English message id here whose Japanese translation in po/ja.po is
// exactly the engine's text, so a Japanese locale shows the engine's own words and any other
// locale English. Tested by pattern_error_test and tool_language_test.
#pragma once

#include <span>
#include <string>

struct TPatternErrorName {
    const char* Engine;   // the engine's message, CP932 (regex/Messages.h)
    const char* English;  // its message id
};

// Every message the engine raises, with its English id.
std::span<const TPatternErrorName> PatternErrorNames();

// The engine's message in the user's language, UTF-8. A text the table does not know is shown
// as it is, converted from CP932.
std::string PatternErrorText(const std::string& engineMessage);
