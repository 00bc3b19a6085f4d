// Translated messages of the terminal tools and of the window program's command-line answers.
// The English text written in the source is the message's id; under a Japanese locale the
// catalog built from po/ gives its Japanese form (GNU gettext), elsewhere the English stands.
// Every text is UTF-8, whatever the locale's own encoding, because the tools print UTF-8.
//
// Write each message as one whole sentence with %1 ... %9 where values go (Substitute), never
// glued from pieces, so that a translation can order the words as its language needs.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// Takes the user's language from the environment (LC_MESSAGES, and LC_CTYPE for the encoding
// of the system's own texts; numbers and everything else stay C) and opens the catalog of
// this system's messages from <folder of the running program>/../share/locale: build/share/locale
// for a program in build/cli or build/app, /usr/share/locale for an installed one. Each
// program's main calls it first.
void InitTranslation();

// The text of the message in the user's language (UTF-8); the English itself when no catalog
// answers. The result lives as long as the program.
const char* Translate(const char* english);

#define _(english) Translate(english)
// Marks a text for the catalog where it is translated later (tables of constants).
#define N_(english) english

// The format with %1 ... %9 replaced by the arguments (%% stands for one %). A number that
// has no argument stays as it is.
std::string Substitute(std::string_view format, std::initializer_list<std::string_view> args);
