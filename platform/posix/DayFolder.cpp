// The year folder by directory handle, and atomic day files, on POSIX (see DayFolder.h).
#include "platform/DayFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/Files.h"

namespace {

// Removes the temporary file unless it was renamed into place.
class TemporaryName {
  public:
    TemporaryName(int dirFd, std::string name) : DirFd(dirFd), Name(std::move(name)) {}
    ~TemporaryName() {
        if (!Name.empty()) unlinkat(DirFd, Name.c_str(), 0);
    }
    const std::string& Get() const { return Name; }
    void Release() { Name.clear(); }

  private:
    int DirFd;
    std::string Name;
};

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : Fd(fd) {}
    ~FileDescriptor() {
        if (Fd >= 0) close(Fd);
    }
    int Get() const { return Fd; }
    // Closes now; the errno value of a failed close, else 0.
    int Close() {
        int fd = Fd;
        Fd = -1;
        return close(fd) == 0 ? 0 : errno;
    }

  private:
    int Fd;
};

// Creates a new hidden file beside fileName under a random name (another is tried when one is
// taken); its descriptor with the name in temporary, or -1 with errno set.
int OpenTemporaryFile(int dirFd, const std::string& fileName, std::string& temporary) {
    for (int attempt = 0;; ++attempt) {
        temporary = TDayFolder::TemporaryNameFor(fileName);
        int fd = openat(dirFd, temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
    }
}

// Writes every piece, in order; the errno value of the first failure, else 0.
int WriteAll(int fd, const std::vector<std::string_view>& pieces) {
    std::vector<iovec> vectors;
    vectors.reserve(pieces.size());
    for (std::string_view piece : pieces) {
        if (!piece.empty()) vectors.push_back({const_cast<char*>(piece.data()), piece.size()});
    }
    size_t next = 0;
    while (next < vectors.size()) {
        int count = static_cast<int>(std::min<size_t>(vectors.size() - next, IOV_MAX));
        ssize_t written = writev(fd, vectors.data() + next, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Skip what was written; a short write leaves the rest of a piece for the next call.
        size_t left = static_cast<size_t>(written);
        while (next < vectors.size() && left >= vectors[next].iov_len)
            left -= vectors[next++].iov_len;
        if (left > 0) {
            vectors[next].iov_base = static_cast<char*>(vectors[next].iov_base) + left;
            vectors[next].iov_len -= left;
        }
    }
    return 0;
}

size_t TotalSize(const std::vector<std::string_view>& pieces) {
    size_t total = 0;
    for (std::string_view piece : pieces) total += piece.size();
    return total;
}

// True when the open file holds exactly the pieces; it is read in blocks.
bool HoldsExactly(int fd, const std::vector<std::string_view>& pieces) {
    char buffer[64 * 1024];
    TPiecesComparer comparer(pieces);
    while (true) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return comparer.Whole();
        if (!comparer.Take(buffer, static_cast<size_t>(n))) return false;
    }
}

}  // namespace

TDayFolder::TDayFolder(const std::string& path) : Path(path) {
    std::error_code made;
    MadeHere = std::filesystem::create_directories(path, made);
    // A handle that can be read: the lock, syncfs and fsync need one. When making failed, opening
    // tells why best (a file at the name: ENOTDIR), unless nothing is there at all.
    int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        int error = errno;
        if (error == ENOENT && made) error = made.value();
        throw EFolderError(PathOf(path), error);
    }
    if (faccessat(fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        int error = errno;
        close(fd);
        throw EFolderError(PathOf(path), error);
    }
    Fd = fd;
}

TDayFolder::~TDayFolder() {
    if (Fd >= 0) close(static_cast<int>(Fd));
}

DayFileState TDayFolder::Look(const std::string& fileName,
                              const std::vector<std::string_view>& pieces) const {
    struct stat st;
    if (fstatat(Fd, fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? DayFileState::Missing : DayFileState::Different;
    if (!S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) != TotalSize(pieces))
        return DayFileState::Different;
    FileDescriptor file(
        openat(Fd, fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) return DayFileState::Different;
    return HoldsExactly(file.Get(), pieces) ? DayFileState::Same : DayFileState::Different;
}

void TDayFolder::ReplaceFile(const std::string& fileName,
                             const std::vector<std::string_view>& pieces) {
    auto fail = [&](int error) { throw EDayFileError(FilePath(fileName), error); };
    std::string temporary;
    int fd = OpenTemporaryFile(Fd, fileName, temporary);
    if (fd < 0) fail(errno);
    TemporaryName guard(Fd, temporary);
    FileDescriptor file(fd);
    if (int error = WriteAll(file.Get(), pieces)) fail(error);
    // The replaced file's permission bits stay: a day file kept private stays private.
    struct stat old;
    if (fstatat(Fd, fileName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        if (fchmod(file.Get(), old.st_mode & 07777) != 0) fail(errno);
    }
    if (int error = file.Close()) fail(error);  // delayed write errors show up here
    if (renameat(Fd, temporary.c_str(), Fd, fileName.c_str()) != 0) fail(errno);
    guard.Release();
}

bool TDayFolder::CreateFile(const std::string& fileName,
                            const std::vector<std::string_view>& pieces) {
    auto fail = [&](int error) { throw EDayFileError(FilePath(fileName), error); };
    if (!UnnamedFiles) return CreateThroughTemporaryName(fileName, pieces);
    FileDescriptor file(openat(Fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (file.Get() < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) fail(errno);
        return CreateThroughTemporaryName(fileName, pieces);
    }
    if (int error = WriteAll(file.Get(), pieces)) fail(error);
    std::string self = "/proc/self/fd/" + std::to_string(file.Get());
    if (linkat(AT_FDCWD, self.c_str(), Fd, fileName.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        if (errno == EEXIST) return false;
        fail(errno);
    }
    if (int error = file.Close()) fail(error);
    return true;
}

bool TDayFolder::CreateThroughTemporaryName(const std::string& fileName,
                                            const std::vector<std::string_view>& pieces) {
    auto fail = [&](int error) { throw EDayFileError(FilePath(fileName), error); };
    struct stat st;
    if (fstatat(Fd, fileName.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return false;
    std::string temporary;
    int fd = OpenTemporaryFile(Fd, fileName, temporary);
    if (fd < 0) fail(errno);
    TemporaryName guard(Fd, temporary);
    FileDescriptor file(fd);
    if (int error = WriteAll(file.Get(), pieces)) fail(error);
    if (int error = file.Close()) fail(error);
    if (renameat2(Fd, temporary.c_str(), Fd, fileName.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) return false;
        if (errno != EINVAL) fail(errno);
        // No RENAME_NOREPLACE here: a hard link fails on an existing name just as well.
        if (linkat(Fd, temporary.c_str(), Fd, fileName.c_str(), 0) != 0) {
            if (errno == EEXIST) return false;
            fail(errno);
        }
        return true;  // the guard removes the temporary name
    }
    guard.Release();
    return true;
}

int TDayFolder::RemoveLeftovers() {
    int dirFd = openat(Fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return 0;
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return 0;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        if (IsTemporaryName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    closedir(dir);
    int removed = 0;
    for (const std::string& name : names) {
        if (unlinkat(Fd, name.c_str(), 0) == 0) ++removed;
    }
    return removed;
}

void TDayFolder::Sync() {
    if (syncfs(Fd) != 0 || fsync(Fd) != 0) throw EFlushError(CurrentPath(), errno);
}

EntryKind TDayFolder::KindOf(const std::string& name) const {
    struct stat st;
    if (fstatat(Fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? EntryKind::Missing : EntryKind::Other;
    if (S_ISREG(st.st_mode)) return EntryKind::File;
    if (S_ISDIR(st.st_mode)) return EntryKind::Folder;
    return EntryKind::Other;
}

std::string TDayFolder::PrepareFile(const std::string& fileName,
                                    const std::vector<std::string_view>& pieces) {
    auto fail = [&](int error) { throw EDayFileError(FilePath(fileName), error); };
    std::string temporary;
    int fd = OpenTemporaryFile(Fd, fileName, temporary);
    if (fd < 0) fail(errno);
    TemporaryName guard(Fd, temporary);
    FileDescriptor file(fd);
    if (int error = WriteAll(file.Get(), pieces)) fail(error);
    struct stat old;
    if (fstatat(Fd, fileName.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
        // The owner and group first: changing them may clear set-id bits that fchmod then puts
        // back. Only a process that may (root, under sudo) gives a file away; a user may still
        // give it a group of their own. Neither is a reason to fail the run.
        struct stat mine;
        if (fstat(file.Get(), &mine) == 0 &&
            (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
            fchown(file.Get(), old.st_uid, old.st_gid) != 0) {
            (void)!fchown(file.Get(), static_cast<uid_t>(-1), old.st_gid);
        }
        if (fchmod(file.Get(), old.st_mode & 07777) != 0) fail(errno);
    }
    if (int error = file.Close()) fail(error);  // delayed write errors show up here
    guard.Release();
    return temporary;
}

void TDayFolder::KeepCopy(const std::string& name, const std::string& copyName) {
    if (linkat(Fd, name.c_str(), Fd, copyName.c_str(), 0) == 0) return;
    // No hard links here (FAT, some shares) or none for this kind of entry: move it instead.
    if (renameat(Fd, name.c_str(), Fd, copyName.c_str()) != 0)
        throw EDayFileError(FilePath(name), errno);
}

bool TDayFolder::Move(const std::string& from, const std::string& to, bool replace) {
    if (replace) {
        if (renameat(Fd, from.c_str(), Fd, to.c_str()) != 0)
            throw EDayFileError(FilePath(to), errno);
        return true;
    }
    if (renameat2(Fd, from.c_str(), Fd, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL) throw EDayFileError(FilePath(to), errno);
    // No RENAME_NOREPLACE here: a hard link fails on an existing name just as well.
    if (linkat(Fd, from.c_str(), Fd, to.c_str(), 0) != 0) {
        if (errno == EEXIST) return false;
        throw EDayFileError(FilePath(to), errno);
    }
    unlinkat(Fd, from.c_str(), 0);
    return true;
}

bool TDayFolder::Remove(const std::string& name) {
    return unlinkat(Fd, name.c_str(), 0) == 0 || errno == ENOENT;
}

void TDayFolder::MakeFolder(const std::string& name) {
    if (mkdirat(Fd, name.c_str(), 0777) != 0 && errno != EEXIST)
        throw EFolderError(FilePath(name), errno);
}

void TDayFolder::RemoveFolder(const std::string& name) {
    for (const std::string& entry : List(name)) {
        std::string inner = name + "/" + entry;
        if (KindOf(inner) == EntryKind::Folder) {
            RemoveFolder(inner);
        } else {
            unlinkat(Fd, inner.c_str(), 0);
        }
    }
    unlinkat(Fd, name.c_str(), AT_REMOVEDIR);
}

std::vector<std::string> TDayFolder::List(const std::string& name) const {
    std::vector<std::string> names;
    int dirFd = openat(Fd, name.empty() ? "." : name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return names;
    DIR* dir = fdopendir(dirFd);
    if (dir == nullptr) {
        close(dirFd);
        return names;
    }
    while (dirent* entry = readdir(dir)) {
        std::string_view entryName = entry->d_name;
        if (entryName != "." && entryName != "..") names.emplace_back(entryName);
    }
    closedir(dir);
    return names;
}

void TDayFolder::WriteSmallFile(const std::string& name, const std::string& text) {
    auto fail = [&](int error) { throw EDayFileError(FilePath(name), error); };
    FileDescriptor file(
        openat(Fd, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (file.Get() < 0) fail(errno);
    if (int error = WriteAll(file.Get(), {std::string_view(text)})) fail(error);
    if (fsync(file.Get()) != 0) fail(errno);
    if (int error = file.Close()) fail(error);
}

bool TDayFolder::ReadWholeFile(const std::string& name, std::string& content) const {
    content.clear();
    FileDescriptor file(openat(Fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0) return false;
    struct stat st;
    if (fstat(file.Get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    char buffer[64 * 1024];
    while (true) {
        ssize_t n = read(file.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        content.append(buffer, static_cast<size_t>(n));
    }
}

void TDayFolder::RemoveIfMadeAndEmpty() {
    if (MadeHere && List("").empty()) rmdir(Path.c_str());
}

std::string TDayFolder::CurrentPath() const {
    char target[PATH_MAX];
    std::string link = "/proc/self/fd/" + std::to_string(Fd);
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return PathOf(Path);
    return std::string(target, static_cast<size_t>(n));
}

std::string TDayFolder::FilePath(const std::string& fileName) const {
    return CurrentPath() + "/" + fileName;
}

std::string TDayFolder::PathOf(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    try {
        return GetCurrentDir() + "/" + path;
    } catch (const EInOutError&) {
        return path;
    }
}

int TDayFolder::Probe(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) return ENOTDIR;
        return access(path.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
    }
    if (errno != ENOENT) return errno;
    // Missing: can it be made? The nearest existing parent decides.
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::string above = parent.empty() ? "." : parent.string();
    if (stat(above.c_str(), &st) != 0) {
        if (errno == ENOENT && above != ".") return Probe(above);
        return errno;
    }
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    return access(above.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}
