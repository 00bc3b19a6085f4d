// Looking up the help file.
#include "presenter/HelpFileLocation.h"

#include <algorithm>
#include <filesystem>

#include "platform/Application.h"
#include "platform/Files.h"

// An empty name finds nothing, and a name that exists as given, relative to the current directory
// or absolute, comes back unchanged.
std::string LocateHelpFileFrom(const std::string& name, const std::string& programPath) {
    if (name.empty()) return {};
    if (FileExists(name)) return name;
    // A name holding a separator is only looked for as given, never beside the program or in its
    // data folder.
    if (std::any_of(name.begin(), name.end(), IsPathSeparator)) return {};
    const std::string programDir =
        programPath.substr(0, programPath.size() - ExtractFileName(programPath).size());
    // For "/usr/bin/prog" programDir is "/usr/bin/" and this is "/usr/bin/../share/prog/", which
    // lexically_normal turns into "/usr/share/prog/" on a hit.
    const std::string installedData =
        programDir + "../share/" + ChangeFileExt(ExtractFileName(programPath), "") + "/";
    for (const std::string& dir : {programDir, installedData}) {
        if (FileExists(dir + name))
            return std::filesystem::path(dir + name).lexically_normal().string();
    }
    return {};
}
