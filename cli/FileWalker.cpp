// The FILE operands and -r trees of sjgrep (see FileWalker.h).
#include "cli/FileWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "platform/Files.h"
#include "platform/SystemErrors.h"
#include "platform/Translate.h"

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

bool GlobMatches(const std::string& glob, const std::string& name) {
    return fnmatch(glob.c_str(), name.c_str(), 0) == 0;
}

// The name itself and each suffix after a "/": an operand matches a GLOB through any of them.
std::vector<std::string> OperandSuffixes(const std::string& operand) {
    std::vector<std::string> suffixes{operand};
    for (size_t slash = operand.find('/'); slash != std::string::npos;
         slash = operand.find('/', slash + 1)) {
        if (slash + 1 < operand.size()) suffixes.push_back(operand.substr(slash + 1));
    }
    return suffixes;
}

// The name a tree's entries are printed under: the operand without its trailing "/"s.
std::string TreePrefix(const std::string& operand) {
    std::string prefix = operand;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    return prefix == "/" ? prefix : prefix + "/";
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
        struct stat info;
        const bool isDir =
            operand != "-" && stat(operand.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        if (Options.Recursive && isDir) {
            if (!DirExcluded(operand, true)) WalkDir(operand, TreePrefix(operand), visit);
        } else if (operand == "-" || FileIncluded(operand, true)) {
            visit(operand);
        }
    }
}

void TFileWalker::WalkDir(const std::string& path, const std::string& prefix, const TVisit& visit) {
    const std::string shownName = prefix.empty() ? "." : prefix.substr(0, prefix.size() - 1);
    std::unique_ptr<DIR, DirCloser> dir(opendir(path.c_str()));
    if (!dir) {
        Warn(shownName + ": " + SystemErrorUtf8(errno));
        Error = true;
        return;
    }
    struct stat self;
    if (fstat(dirfd(dir.get()), &self) != 0) return;
    for (const TDirId& id : Ancestors) {
        if (id.Device == self.st_dev && id.Inode == self.st_ino) {
            Warn(Substitute(_("%1: warning: recursive directory loop"), {shownName}));
            return;
        }
    }
    struct TEntry {
        std::string Name;
        unsigned char Type;
    };
    std::vector<TEntry> entries;
    errno = 0;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") entries.push_back({name, entry->d_type});
    }
    const int readError = errno;
    std::sort(entries.begin(), entries.end(),
              [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; });

    Ancestors.push_back({self.st_dev, self.st_ino});
    const int fd = dirfd(dir.get());
    for (const TEntry& entry : entries) {
        unsigned char type = entry.Type;
        const std::string childPath =
            (path == "." && prefix.empty() ? "" : path + "/") + entry.Name;
        const std::string childName = prefix + entry.Name;
        if (type == DT_LNK && !Options.FollowLinks) continue;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            struct stat info;
            const int flags = Options.FollowLinks ? 0 : AT_SYMLINK_NOFOLLOW;
            if (fstatat(fd, entry.Name.c_str(), &info, flags) != 0) {
                // A link to nothing: its search says why it cannot be read.
                if (FileIncluded(entry.Name, false)) visit(childName);
                continue;
            }
            type = S_ISDIR(info.st_mode)   ? DT_DIR
                   : S_ISREG(info.st_mode) ? DT_REG
                   : S_ISLNK(info.st_mode) ? DT_LNK
                                           : DT_FIFO;
        }
        if (type == DT_DIR) {
            if (!DirExcluded(entry.Name, false)) WalkDir(childPath, childName + "/", visit);
        } else if (type == DT_REG) {
            if (FileIncluded(entry.Name, false)) visit(childName);
        }
        // Anything else (a FIFO, a socket, a device, a link under -r) is not searched.
    }
    Ancestors.pop_back();
    if (readError != 0) {
        Warn(shownName + ": " + SystemErrorUtf8(readError));
        Error = true;
    }
}
