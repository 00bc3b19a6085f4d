// The FILE operands and -r trees of sjgrep (see FileWalker.h). Tested in
// tests/file_walker_test.cpp.
#include "cli/FileWalker.h"

#include <algorithm>

#include "cli/GlobMatch.h"
#include "platform/Files.h"
#include "platform/SystemErrors.h"
#include "platform/Translate.h"

namespace {

// The name itself and each suffix after a separator ("/"; on Windows "\" too): an operand
// matches a GLOB through any of them.
std::vector<std::string> OperandSuffixes(const std::string& operand) {
    std::vector<std::string> suffixes{operand};
    for (size_t i = 0; i + 1 < operand.size(); ++i) {
        if (IsPathSeparator(operand[i])) suffixes.push_back(operand.substr(i + 1));
    }
    return suffixes;
}

// The name a tree's entries are printed under: the operand without its trailing separators,
// then the system's separator.
std::string TreePrefix(const std::string& operand) {
    std::string prefix = operand;
    while (prefix.size() > 1 && IsPathSeparator(prefix.back())) prefix.pop_back();
    return JoinPath(prefix, "");
}

}  // namespace

TFileWalker::TFileWalker(TWalkOptions options, TWarn warn)
    : Options(std::move(options)), Warn(std::move(warn)) {}

bool TFileWalker::FileIncluded(const std::string& name, bool operand) const {
    if (Options.FileGlobs.empty()) return true;
    const std::vector<std::string> names =
        operand ? OperandSuffixes(name) : std::vector<std::string>{name};
    for (auto rule = Options.FileGlobs.rbegin(); rule != Options.FileGlobs.rend(); ++rule) {
        for (const std::string& candidate : names) {
            if (GlobMatches(rule->first, candidate)) return rule->second;
        }
    }
    return !Options.FileGlobs.front().second;
}

bool TFileWalker::DirExcluded(const std::string& name, bool operand) const {
    const std::vector<std::string> names =
        operand ? OperandSuffixes(name) : std::vector<std::string>{name};
    for (const std::string& glob : Options.ExcludeDirGlobs) {
        for (const std::string& candidate : names) {
            if (GlobMatches(glob, candidate)) return true;
        }
    }
    return false;
}

void TFileWalker::Walk(const std::vector<std::string>& operands, const TVisit& visit) {
    if (Options.Recursive && operands.empty()) {
        WalkDir(".", "", visit);
        return;
    }
    for (const std::string& operand : operands) {
        const bool isDir = operand != "-" && KindFollowingLinks(operand) == TEntryKind::Folder;
        if (Options.Recursive && isDir) {
            if (!DirExcluded(operand, true)) WalkDir(operand, TreePrefix(operand), visit);
        } else if (operand == "-" || FileIncluded(operand, true)) {
            visit(operand);
        }
    }
}

void TFileWalker::WalkDir(const std::string& path, const std::string& prefix, const TVisit& visit) {
    const std::string shownName = prefix.empty() ? "." : prefix.substr(0, prefix.size() - 1);
    TFolderListing listing = ListFolder(path);
    if (listing.OpenError != 0) {
        Warn(shownName + ": " + SystemErrorUtf8(listing.OpenError));
        Error = true;
        return;
    }
    if (std::find(Ancestors.begin(), Ancestors.end(), listing.Identity) != Ancestors.end()) {
        Warn(Substitute(_("%1: warning: recursive directory loop"), {shownName}));
        return;
    }
    std::sort(listing.Entries.begin(), listing.Entries.end(),
              [](const TFolderEntry& a, const TFolderEntry& b) { return a.Name < b.Name; });

    Ancestors.push_back(listing.Identity);
    for (const TFolderEntry& entry : listing.Entries) {
        const std::string childPath =
            path == "." && prefix.empty() ? entry.Name : JoinPath(path, entry.Name);
        const std::string childName = prefix + entry.Name;
        TEntryKind kind = entry.Kind;
        if (kind == TEntryKind::Link) {
            if (!Options.FollowLinks) continue;
            // A link to nothing is handed on as a file: its search says why it cannot be read.
            kind = KindFollowingLinks(childPath).value_or(TEntryKind::File);
        }
        if (kind == TEntryKind::Folder) {
            if (!DirExcluded(entry.Name, false)) WalkDir(childPath, JoinPath(childName, ""), visit);
        } else if (kind == TEntryKind::File) {
            if (FileIncluded(entry.Name, false)) visit(childName);
        }
        // Anything else (a FIFO, a socket, a device, a link under -r) is not searched.
    }
    Ancestors.pop_back();
    if (listing.ReadError != 0) {
        Warn(shownName + ": " + SystemErrorUtf8(listing.ReadError));
        Error = true;
    }
}
