// Standard output and error on POSIX: stdio's streams, bytes as they are. std::cout and
// std::cerr stay synchronised with stdio (the default), so they have no buffer of their own.
// Tested through the tools (tool_language_test, sjgrep_options_test).
#include "platform/StandardStreams.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

std::FILE* StreamOf(StandardStream stream) {
    return stream == StandardStream::Output ? stdout : stderr;
}

}  // namespace

void PrepareStandardStreams() {}

bool IsTerminal(StandardStream stream) {
    return isatty(stream == StandardStream::Output ? STDOUT_FILENO : STDERR_FILENO) != 0;
}

void SetRawOutput(bool) {}

bool WriteStandard(StandardStream stream, std::string_view bytes, int& errorCode) {
    std::FILE* file = StreamOf(stream);
    errno = 0;
    if (!bytes.empty() && (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
                           std::ferror(file))) {
        errorCode = errno;
        return false;
    }
    return true;
}

bool FlushStandard(StandardStream stream, int& errorCode) {
    std::FILE* file = StreamOf(stream);
    errno = 0;
    if (std::fflush(file) == 0 && !std::ferror(file)) return true;
    errorCode = errno;
    return false;
}
