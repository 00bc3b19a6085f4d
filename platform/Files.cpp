// POSIX implementation of the file and directory services.
#include "platform/Files.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/SystemErrors.h"

// getcwd fails with ERANGE while the buffer is too short for the path, so the buffer doubles
// (4096, 8192, ...) until the path fits; any other errno raises EInOutError carrying that value.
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

// The mode 0777 is trimmed by the process's umask; an empty name gives false without a system
// call.
bool CreateDir(const std::string& dir) {
    return !dir.empty() && mkdir(dir.c_str(), 0777) == 0;
}

bool FileExists(const std::string& fileName) {
    struct stat st;
    // stat follows links, so a link to a regular file counts, while a directory, a missing name or
    // a dangling link gives false.
    return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

uint64_t RegularFileSize(const std::string& fileName) {
    struct stat st;
    if (stat(fileName.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
    return static_cast<uint64_t>(st.st_size);
}

std::string SystemErrorText(int errorCode) {
    return SystemErrorCp932(errorCode);
}

namespace {

// flags is O_TRUNC for WriteNewFile and O_APPEND for AppendToFile; the mode 0666 is trimmed by the
// umask.
void WriteWhole(const std::string& fileName, const std::string& bytes, int flags) {
    int fd = open(fileName.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        throw EFCreateError("Cannot create file \"" + fileName + "\". " + SystemErrorText(errno));
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked, so the loop resumes at done; EINTR simply tries
        // again.
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // errno is saved before close, which could overwrite it.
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
    // A function-local static exists before its first use, whatever order static objects start in;
    // it starts empty, meaning "go on".
    static std::function<bool()> check;
    return check;
}

// After EINTR: stop when asked to, else try again.
void StopIfRequested() {
    if (ReadStopCheck() && ReadStopCheck()()) throw EReadStopped();
}

}  // namespace

std::function<bool()> SetReadStopCheck(std::function<bool()> check) {
    // The previous check is moved out and returned so that a caller can put it back later.
    std::function<bool()> previous = std::move(ReadStopCheck());
    ReadStopCheck() = std::move(check);
    return previous;
}

TByteFile::TByteFile(const std::string& fileName) : FileName(fileName) {
    // "-" is standard input (its own descriptor, so closing it leaves standard input alone).
    while (true) {
        Fd = fileName == "-" ? fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                             : open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
        if (Fd >= 0) return;
        if (errno != EINTR) throw EInOutError(SystemErrorText(errno), errno);
        StopIfRequested();  // opening a FIFO waits for a writer
    }
}

TByteFile::~TByteFile() {
    if (Fd >= 0) close(Fd);
}

size_t TByteFile::BlockRead(void* buffer, size_t count) {
    while (true) {
        // A read of 0 bytes is the end of the file; the loop only repeats after EINTR or a
        // completed poll.
        ssize_t n = read(Fd, buffer, count);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno == EINTR) {
            StopIfRequested();
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // A descriptor set to non-blocking by whoever handed it over: wait for data.
            struct pollfd ready = {Fd, POLLIN, 0};
            if (poll(&ready, 1, -1) >= 0) continue;
            if (errno == EINTR) {
                StopIfRequested();
                continue;
            }
        }
        // Also reached when poll fails with anything but EINTR; errno is then poll's.
        throw EInOutError(SystemErrorText(errno), errno);
    }
}

void TByteFile::Close() {
    if (Fd < 0) return;
    int fd = Fd;
    // Fd is cleared before close, so a failing close still leaves the object closed and the
    // destructor does not close the descriptor again.
    Fd = -1;
    if (close(fd) != 0) throw EInOutError(SystemErrorText(errno), errno);
}
