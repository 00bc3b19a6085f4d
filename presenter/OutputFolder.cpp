// The output folder's rules, the same in every window.
#include "presenter/OutputFolder.h"

#include "platform/Files.h"

// A relative base is taken against the current directory at the time of the call, e.g. "out"
// started in /home/u gives /home/u/out.
std::string ShownOutputFolder(const std::string& base) {
    if (base.empty()) return GetCurrentDir();
    if (IsAbsolutePath(base)) return base;
    return JoinPath(GetCurrentDir(), base);
}

// An empty path is never a folder, so an empty remembered folder counts as gone.
bool IsExistingFolder(const std::string& path) {
    return !path.empty() && StatusOf(path).Kind == FileKind::Directory;
}

std::string OutputFolderMissing(const std::string& folder) {
    return "保存先のフォルダー「" + folder + "」が見つからないため、起動したフォルダーに保存します";
}
