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
    for (std::string_view piece :
         {toolName, std::string_view(": "), std::string_view(what), std::string_view("\n")})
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

namespace {

enum class TErrorsAs { Utf8, Cp932, EucJp } ErrorsAs = TErrorsAs::Utf8;

// UTF-8 to CP932 for a CP932 terminal, never failing: see WriteErrAsCp932.
std::string TerminalCp932(std::string_view utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        bool valid = length > 0 && i + length <= utf8.size();
        uint32_t code = length == 1 ? b : b & (0x7F >> length);
        for (size_t k = 1; valid && k < length; ++k) {
            const auto c = static_cast<unsigned char>(utf8[i + k]);
            valid = (c & 0xC0) == 0x80;
            code = code << 6 | (c & 0x3F);
        }
        if (!valid) {
            out += static_cast<char>(b);  // no UTF-8: a byte of a CP932 name, as it is
            ++i;
            continue;
        }
        const uint16_t cp932 = CodePointToCp932(code);
        if (cp932 == Cp932NoCode) {
            out += '?';
        } else {
            if (cp932 > 0xFF) out += static_cast<char>(cp932 >> 8);
            out += static_cast<char>(cp932 & 0xFF);
        }
        i += length;
    }
    return out;
}

}  // namespace

void WriteErrAsCp932() {
    ErrorsAs = TErrorsAs::Cp932;
}

void WriteErrAsEucJp() {
    ErrorsAs = TErrorsAs::EucJp;
}

std::string TerminalEucJp(std::string_view utf8) {
    // Through CP932, whose bytes pass as they are where they are no UTF-8; those of an EUC-JP
    // name (no UTF-8 either) would be taken for CP932, so the text goes over in pieces: each
    // run of valid UTF-8 converted, each other byte as it is.
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        size_t end = i;
        while (end < utf8.size()) {
            const auto b = static_cast<unsigned char>(utf8[end]);
            const size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
            bool valid = length > 0 && end + length <= utf8.size();
            for (size_t k = 1; valid && k < length; ++k)
                valid = (static_cast<unsigned char>(utf8[end + k]) & 0xC0) == 0x80;
            if (!valid) break;
            end += length;
        }
        AppendCp932AsEucJp(out, TerminalCp932(utf8.substr(i, end - i)));
        if (end < utf8.size()) out += utf8[end++];
        i = end;
    }
    return out;
}

void WriteErr(std::string_view bytes) {
    switch (ErrorsAs) {
        case TErrorsAs::Cp932:
            Write(StandardStream::Error, N_("standard error"), TerminalCp932(bytes));
            return;
        case TErrorsAs::EucJp:
            Write(StandardStream::Error, N_("standard error"), TerminalEucJp(bytes));
            return;
        case TErrorsAs::Utf8:
            break;
    }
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
