// The window program's command line. --help and --version are answered before any window or
// application object exists, so they work without a display. One FILE may be given, as the
// desktop's "open with" does; it is handed to the window for the convert dialog.
//
//   fromv075tov08 [--help] [--version] [--] [FILE.scd]
// Tested by window_start_test and tool_language_test.
#pragma once

#include <optional>
#include <string>

// The text to print when --help or --version appears before "--" (the first one given wins),
// otherwise nothing. Looks at argv as the program received it, Qt's options included.
std::optional<std::string> WindowInfoAnswer(int argc, char** argv);

struct WindowArguments {
    std::string File;   // the FILE operand as given, or empty
    std::string Error;  // why the command line is not usable, or empty
};

// Reads the arguments Qt left after taking its own (-platform, -style, ...): at most one FILE;
// "--" ends the options, and any other option is an error.
WindowArguments ParseWindowArguments(int argc, char** argv);

// The usage line in English; _(WindowUsage) in the user's language.
extern const char* const WindowUsage;
