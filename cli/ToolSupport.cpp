// The tools' top-level guard and checked standard streams.
#include "cli/ToolSupport.h"

#include <cerrno>
#include <cstdio>
#include <new>

#include "platform/Cp932.h"
#include "platform/SystemErrors.h"
#include "platform/Translate.h"

namespace {

std::string StreamFailure(const char* stream, int errorCode) {
    std::string text = Substitute(_("cannot write to %1"), {_(stream)});
    if (errorCode != 0) text += ": " + SystemErrorUtf8(errorCode);
    return text;
}

void Write(std::FILE* stream, const char* streamName, std::string_view bytes) {
    if (bytes.empty()) return;
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() || std::ferror(stream))
        throw EOutputError(StreamFailure(streamName, errno));
}

// Flushes one stream; false (with errno set) when it has failed at any time.
bool FlushChecked(std::FILE* stream) {
    errno = 0;
    int flushed = std::fflush(stream);
    return flushed == 0 && !std::ferror(stream);
}

void ReportFailure(std::string_view toolName, const std::string& what) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(toolName.size()), toolName.data(),
                 what.c_str());
}

std::string ForTerminal(const char* cp932) {
    try {
        return Cp932ToUtf8(cp932);
    } catch (...) {
        return cp932;
    }
}

}  // namespace

void WriteOut(std::string_view bytes) {
    Write(stdout, N_("standard output"), bytes);
}

void WriteErr(std::string_view bytes) {
    Write(stderr, N_("standard error"), bytes);
}

// std::cout and std::cerr stay synchronised with stdio (the default), so they have no buffer
// of their own: flushing and checking the C streams covers everything the tools print.
void FlushOut() {
    if (!FlushChecked(stdout)) throw EOutputError(StreamFailure(N_("standard output"), errno));
}

int RunTool(std::string_view toolName, const std::function<int()>& body) {
    int status = ExitToolError;
    try {
        status = body();
        FlushOut();
    } catch (const std::bad_alloc&) {
        ReportFailure(toolName, _("out of memory"));
        status = ExitToolError;
    } catch (const EOutputError& e) {
        ReportFailure(toolName, e.what());
        status = ExitToolError;
    } catch (const std::exception& e) {
        ReportFailure(toolName, ForTerminal(e.what()));
        status = ExitToolError;
    }
    if (!FlushChecked(stderr)) status = ExitToolError;  // nowhere left to say so
    return status;
}
