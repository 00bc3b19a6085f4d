// The file and directory services on POSIX: paths go to the system as they are (UTF-8 bytes).
// Tested by platform_test.
#include "platform/Files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/SystemErrors.h"

std::string GetCurrentDir() {
    std::vector<char> buffer(4096);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            throw EInOutError("Cannot read the current directory: " + SystemErrorText(errno),
                              errno);
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

bool SetCurrentDir(const std::string& dir) {
    return !dir.empty() && chdir(dir.c_str()) == 0;
}

bool CreateDir(const std::string& dir) {
    return !dir.empty() && mkdir(dir.c_str(), 0777) == 0;
}

bool FileExists(const std::string& fileName) {
    struct stat st;
    return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

uint64_t RegularFileSize(const std::string& fileName) {
    struct stat st;
    if (stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<uint64_t>(st.st_size);
}

FileStatus StatusOf(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return {FileKind::Missing, errno, 0};
    if (S_ISDIR(st.st_mode)) return {FileKind::Directory, 0, 0};
    if (!S_ISREG(st.st_mode)) return {FileKind::Other, 0, 0};
    return {FileKind::Regular, 0, static_cast<uint64_t>(st.st_size)};
}

bool IsAbsolutePath(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

bool IsPathSeparator(char c) {
    return c == '/';
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string ExeName() {
    std::vector<char> buffer(4096);
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    return std::string(buffer.data(), static_cast<size_t>(n));
}

std::string SystemErrorText(int errorCode) {
    return SystemErrorCp932(errorCode);
}

namespace {

void WriteWhole(const std::string& fileName, const std::string& bytes, int flags) {
    int fd = open(fileName.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemErrorText(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            close(fd);
            throw EFCreateError("Cannot write file \"" + fileName + "\". " + SystemErrorText(err));
        }
        done += static_cast<size_t>(n);
    }
    if (close(fd) != 0)
        throw EFCreateError("Cannot write file \"" + fileName + "\". " + SystemErrorText(errno));
}

}  // namespace

void WriteNewFile(const std::string& fileName, const std::string& bytes) {
    WriteWhole(fileName, bytes, O_TRUNC);
}

void AppendToFile(const std::string& fileName, const std::string& bytes) {
    WriteWhole(fileName, bytes, O_APPEND);
}

namespace {

std::function<bool()>& ReadStopCheck() {
    static std::function<bool()> check;
    return check;
}

// After EINTR: stop when asked to, else try again.
void StopIfRequested() {
    if (ReadStopCheck() && ReadStopCheck()()) throw EReadStopped();
}

// How long one wait for a FIFO's writer or data lasts before the window's events are let
// through and a stop is looked for: short enough for 中止 and closing the window to answer at
// once, long enough to cost nothing.
constexpr int WaitSliceMs = 50;

// Waits until fd can be read (data, or the writer gone). Between slices the user interface
// handles its events and a stop request ends the wait, so that a FIFO nobody writes to never
// freezes the window.
void WaitUntilReadable(int fd) {
    while (true) {
        struct pollfd ready = {fd, POLLIN, 0};
        int n = poll(&ready, 1, WaitSliceMs);
        if (n > 0) return;
        if (n < 0 && errno != EINTR) throw EInOutError(SystemErrorText(errno), errno);
        ProcessMessages();
        StopIfRequested();
    }
}

bool IsFifo(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode);
}

}  // namespace

std::function<bool()> SetReadStopCheck(std::function<bool()> check) {
    std::function<bool()> previous = std::move(ReadStopCheck());
    ReadStopCheck() = std::move(check);
    return previous;
}

TByteFile::TByteFile(const std::string& fileName) : FileName(fileName) {
    // "-" is standard input (its own descriptor, so closing it leaves standard input alone).
    if (fileName == "-") {
        int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) throw EInOutError(SystemErrorText(errno), errno);
        Handle = fd;
        return;
    }
    // Opened without blocking: a FIFO's open would otherwise wait for a writer inside the system,
    // deaf to 中止 and to closing the window.
    int fd = -1;
    while ((fd = open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) < 0) {
        if (errno != EINTR) throw EInOutError(SystemErrorText(errno), errno);
        StopIfRequested();
    }
    Handle = fd;
    if (IsFifo(fd)) {
        // Stays non-blocking: every read waits in slices (BlockRead). Before a writer came, a
        // read would take the empty FIFO for its end, so the first one waits for the writer.
        try {
            WaitUntilReadable(fd);
        } catch (...) {
            close(fd);
            Handle = -1;
            throw;
        }
        return;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        int error = errno;
        close(fd);
        Handle = -1;
        throw EInOutError(SystemErrorText(error), error);
    }
}

TByteFile::~TByteFile() {
    if (Handle >= 0) close(static_cast<int>(Handle));
}

namespace {
std::atomic<uint64_t> BytesRead{0};
}  // namespace

uint64_t BytesReadFromFiles() {
    return BytesRead.load(std::memory_order_relaxed);
}

size_t TByteFile::BlockRead(void* buffer, size_t count) {
    while (true) {
        ssize_t n = read(static_cast<int>(Handle), buffer, count);
        if (n >= 0) {
            BytesRead.fetch_add(static_cast<uint64_t>(n), std::memory_order_relaxed);
            return static_cast<size_t>(n);
        }
        if (errno == EINTR) {
            StopIfRequested();
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Our own FIFO, or a descriptor set to non-blocking by whoever handed it over: wait
            // for data, in slices.
            WaitUntilReadable(static_cast<int>(Handle));
            continue;
        }
        throw EInOutError(SystemErrorText(errno), errno);
    }
}

void TByteFile::Close() {
    if (Handle < 0) return;
    int fd = static_cast<int>(Handle);
    Handle = -1;
    if (close(fd) != 0) throw EInOutError(SystemErrorText(errno), errno);
}
