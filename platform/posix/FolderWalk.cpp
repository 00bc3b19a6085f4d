// Folder listings and link targets on POSIX systems (see platform/FolderWalk.h): opendir/readdir
// with the entry types the file system gives, stat where it gives none. Tested in
// tests/folder_walk_test.cpp.
#include "platform/FolderWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

namespace {

struct TDirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using TDirHandle = std::unique_ptr<DIR, TDirCloser>;

TEntryKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return TEntryKind::File;
    if (S_ISDIR(mode)) return TEntryKind::Folder;
    if (S_ISLNK(mode)) return TEntryKind::Link;
    return TEntryKind::Other;
}

TFileIdentity IdentityOf(const struct stat& info) {
    return {static_cast<uint64_t>(info.st_dev), 0, static_cast<uint64_t>(info.st_ino)};
}

// The kind readdir gives; file systems that give none (DT_UNKNOWN) are asked with lstat.
TEntryKind KindOfEntry(int folderFd, const dirent& entry) {
    switch (entry.d_type) {
        case DT_REG:
            return TEntryKind::File;
        case DT_DIR:
            return TEntryKind::Folder;
        case DT_LNK:
            return TEntryKind::Link;
        case DT_UNKNOWN: {
            struct stat info;
            if (fstatat(folderFd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                return TEntryKind::File;  // gone meanwhile: its search says so
            }
            return KindOfMode(info.st_mode);
        }
        default:
            return TEntryKind::Other;
    }
}

}  // namespace

TFolderListing ListFolder(const std::string& path) {
    TFolderListing listing;
    const TDirHandle dir(opendir(path.c_str()));
    if (!dir) {
        listing.OpenError = errno;
        return listing;
    }
    const int fd = dirfd(dir.get());
    struct stat self;
    if (fstat(fd, &self) != 0) {
        listing.OpenError = errno;
        return listing;
    }
    listing.Identity = IdentityOf(self);
    for (;;) {
        errno = 0;  // readdir's end and its failure differ only in errno
        const dirent* entry = readdir(dir.get());
        if (!entry) break;
        const std::string name = entry->d_name;
        if (name != "." && name != "..") listing.Entries.push_back({name, KindOfEntry(fd, *entry)});
    }
    listing.ReadError = errno;
    return listing;
}

std::optional<TEntryKind> KindFollowingLinks(const std::string& path) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return std::nullopt;
    return KindOfMode(info.st_mode);
}
