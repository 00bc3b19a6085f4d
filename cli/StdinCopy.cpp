// Copying standard input to an unlinked temporary file.
#include "cli/StdinCopy.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Files.h"

namespace {

// Takes TMPDIR when it is set and not empty, otherwise /tmp; an empty TMPDIR counts as unset.
std::string TemporaryDirectory() {
    const char* dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

[[noreturn]] void Fail(const std::string& what, int errorCode) {
    throw EInOutError(what + ": " + SystemErrorText(errorCode), errorCode);
}

// write may take fewer bytes than asked, so the loop moves on by what was written and retries on
// EINTR; the copy ends up whole, or EInOutError is raised.
void WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            Fail("cannot keep a copy of standard input", errno);
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void CopyStandardInputTo(int fd) {
    TByteFile input("-");  // a read error is the input's own, with the system's message
    std::vector<char> buffer(1 << 16);
    while (size_t n = input.BlockRead(buffer.data(), buffer.size())) {
        WriteAll(fd, buffer.data(), n);
    }
}

}  // namespace

TStdinCopy::TStdinCopy() {
    std::string pattern = TemporaryDirectory() + "/sjgrep-stdin-XXXXXX";
    // mkostemp fills in the six X's of pattern in place, so pattern then holds the real name that
    // unlink needs; O_CLOEXEC keeps the descriptor out of child processes.
    Fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (Fd < 0) Fail("cannot keep a copy of standard input in " + TemporaryDirectory(), errno);
    // Once unlinked, the file lives only through Fd, and Name reaches it through /proc while Fd
    // stays open.
    unlink(pattern.c_str());
    Name = "/proc/self/fd/" + std::to_string(Fd);

    try {
        CopyStandardInputTo(Fd);
    } catch (...) {
        // A constructor that throws gets no destructor call, so the descriptor is closed here
        // before rethrowing.
        close(Fd);
        throw;
    }
}

TStdinCopy::~TStdinCopy() {
    if (Fd >= 0) close(Fd);
}
