// Where the help viewer finds a help file. The window names its help file by the program's
// own path with the extension ".HLP", or by the bare file name when no such file exists. A bare
// name is looked for in the current directory, beside the program, and in the program's data
// folder of an installed copy: the program in PREFIX/bin, its data in
// PREFIX/share/<program name>/ (where `cmake --install` and the package put the help file).
// Tested by window_start_test.
#pragma once

#include <string>

// The path under which the help file named name exists, or empty when it is nowhere.
// programPath is the running program's full path.
std::string LocateHelpFileFrom(const std::string& name, const std::string& programPath);
