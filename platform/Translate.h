// Translated messages of the terminal tools and of the window program's command-line answers.
// The English text written in the source is the message's id; under a Japanese locale the
// catalog built from po/ gives its Japanese form (GNU gettext), elsewhere the English stands.
// Every text is UTF-8, whatever the locale's own encoding, because the tools print UTF-8.
//
// Write each message as one whole sentence with %1 ... %9 where values go (Substitute), never
// glued from pieces, so that a translation can order the words as its language needs.
// Tested by tool_language_test.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Takes the user's language and opens the catalog; each program's main calls it first.
// POSIX: from the environment (LC_MESSAGES, and LC_CTYPE for the encoding of the system's own
// texts; numbers and everything else stay C), with the catalog of this system's messages in
// <folder of the running program>/../share/locale: build/share/locale for a program in
// build/cli or build/app, /usr/share/locale for an installed one. Windows: Japanese when
// LC_ALL, LC_MESSAGES or LANG (the first that is set) starts with "ja", or, when none is set,
// when the user's display language (GetUserDefaultUILanguage) is Japanese; English otherwise;
// the Japanese catalog is the one built into the program.
void InitTranslation();

// The text of the message in the user's language (UTF-8); the English itself when no catalog
// answers. The result lives as long as the program.
const char* Translate(const char* english);

// Whether the locale's character set (after InitTranslation) is CP932 - Shift_JIS,
// WINDOWS-31J, as LC_ALL=ja_JP.SJIS gives - so that the terminal types and reads CP932 bytes.
// Always false on Windows, whose console and command line are UTF-16 to the program.
bool LocaleIsCp932();
// Whether it is EUC-JP (LC_ALL=ja_JP.eucJP): the terminal types and reads EUC-JP. Always false
// on Windows.
bool LocaleIsEucJp();

#define _(english) Translate(english)
// Marks a text for the catalog where it is translated later (tables of constants).
#define N_(english) english

// The format with %1 ... %9 replaced by the arguments (%% stands for one %). A number that
// has no argument stays as it is.
std::string Substitute(std::string_view format, std::initializer_list<std::string_view> args);
