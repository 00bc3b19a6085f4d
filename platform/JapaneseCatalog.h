// The Japanese message catalog built into the program, for texts that are Japanese in every
// locale: the window's. The same catalog as po/ja.po gives the terminal tools under a Japanese
// locale, so a message is written once, its English in the source and its Japanese in ja.po,
// whichever program shows it. Tested by tool_language_test and conversion_run_test.
#pragma once

// The Japanese form (UTF-8) of the English message; the English itself when the catalog has
// none. The result lives as long as the program; nothing is allocated.
const char* JapaneseText(const char* english);
