// The tools' top-level guard and checked standard streams.
#include "cli/ToolSupport.h"

#include <new>

#include "platform/Cp932.h"
#include "platform/StandardStreams.h"
#include "platform/SystemErrors.h"
#include "platform/Translate.h"

namespace {

std::string StreamFailure(const char* stream, int errorCode) {
    std::string text = Substitute(_("cannot write to %1"), {_(stream)});
    if (errorCode != 0) text += ": " + SystemErrorUtf8(errorCode);
    return text;
}

void Write(StandardStream stream, const char* streamName, std::string_view bytes) {
    int error = 0;
    if (!WriteStandard(stream, bytes, error)) throw EOutputError(StreamFailure(streamName, error));
}

// In pieces, so that nothing is allocated when memory has run out.
void ReportFailure(std::string_view toolName, const std::string& what) {
    int error = 0;
    for (std::string_view piece : {toolName, std::string_view(": "), std::string_view(what),
                                   std::string_view("\n")})
        WriteStandard(StandardStream::Error, piece, error);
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
    Write(StandardStream::Output, N_("standard output"), bytes);
}

void WriteErr(std::string_view bytes) {
    Write(StandardStream::Error, N_("standard error"), bytes);
}

void FlushOut() {
    int error = 0;
    if (!FlushStandard(StandardStream::Output, error))
        throw EOutputError(StreamFailure(N_("standard output"), error));
}

int RunTool(std::string_view toolName, const std::function<int()>& body) {
    int status = ExitToolError;
    PrepareStandardStreams();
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
    int error = 0;
    if (!FlushStandard(StandardStream::Error, error)) status = ExitToolError;  // nowhere to say so
    return status;
}
