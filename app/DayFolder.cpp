// The year folder by directory handle, and atomic day files.
#include "app/DayFolder.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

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

// ".SCD19960315.dat.k3x9q2": hidden, and never a name the schedule program reads.
std::string TemporaryFileName(const std::string& fileName) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = "." + fileName + ".";
    for (int i = 0; i < 8; ++i) name += Letters[random() % (sizeof Letters - 1)];
    return name;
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

}  // namespace

TDayFolder::TDayFolder(const std::string& name) : FolderName(name) {
    if (mkdir(name.c_str(), 0777) != 0 && errno != EEXIST) throw EFolderError(PathOf(name), errno);
    // O_PATH: entering needs search permission only, like changing into the folder would.
    Fd = open(name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0) throw EFolderError(PathOf(name), errno);
    if (faccessat(Fd, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        int error = errno;
        close(Fd);
        throw EFolderError(PathOf(name), error);
    }
}

TDayFolder::~TDayFolder() {
    if (Fd >= 0) close(Fd);
}

void TDayFolder::ReplaceFile(const std::string& fileName,
                             const std::vector<std::string_view>& pieces) {
    auto fail = [&](int error) { throw EDayFileError(CurrentPath() + "/" + fileName, error); };
    int fd = -1;
    std::string temporary;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = TemporaryFileName(fileName);
        fd = openat(Fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100)) fail(errno);
    }
    TemporaryName guard(Fd, temporary);
    FileDescriptor file(fd);
    if (int error = WriteAll(file.Get(), pieces)) fail(error);
    if (int error = file.Close()) fail(error);  // delayed write errors show up here
    if (renameat(Fd, temporary.c_str(), Fd, fileName.c_str()) != 0) fail(errno);
    guard.Release();
}

std::string TDayFolder::CurrentPath() const {
    char target[PATH_MAX];
    std::string link = "/proc/self/fd/" + std::to_string(Fd);
    ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) return FolderName;
    return std::string(target, static_cast<size_t>(n));
}

std::string TDayFolder::PathOf(const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    try {
        return GetCurrentDir() + "/" + name;
    } catch (const EInOutError&) {
        return name;
    }
}

int TDayFolder::Probe(const std::string& name) {
    struct stat st;
    if (stat(name.c_str(), &st) != 0) {
        if (errno != ENOENT) return errno;
        // Missing: can it be made here?
        return access(".", W_OK | X_OK) == 0 ? 0 : errno;
    }
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    return access(name.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}
