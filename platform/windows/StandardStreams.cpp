// Standard output and error on Windows. A console gets UTF-16 through WriteConsoleW, so
// Japanese shows right whatever the console's code page; a file or a pipe gets the console's
// output code page (GetConsoleOutputCP; the ANSI code page when the program has no console),
// which is CP932 on a Japanese Windows and UTF-8 after "chcp 65001". Both streams are in binary
// mode, so "\n" stays one byte as on POSIX. A UTF-8 character split between two writes is held
// until its end arrives. Raw output (sjgrep --bytes) goes to standard output as it is. Standard
// error is unbuffered, as C promises and POSIX has it. Tested through the tools under Wine
// (tests/windows_tools_test.sh: a waiting run says so while it waits).
#include "platform/StandardStreams.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/windows/WindowsSupport.h"

namespace {

struct StreamState {
    std::FILE* File;
    DWORD Which;          // STD_OUTPUT_HANDLE or STD_ERROR_HANDLE
    std::string Pending;  // the start of a UTF-8 character whose end has not come yet
    bool Failed = false;
    int ErrorCode = 0;
    int Console = -1;  // 1 a console, 0 not, -1 not asked yet
};

StreamState& State(StandardStream stream) {
    static StreamState output{stdout, STD_OUTPUT_HANDLE, {}};
    static StreamState error{stderr, STD_ERROR_HANDLE, {}};
    return stream == StandardStream::Output ? output : error;
}

bool RawOutput = false;

// Asked once: where a stream goes does not change while a tool runs.
bool IsConsole(StreamState& state) {
    if (state.Console < 0) {
        DWORD mode = 0;
        state.Console = GetConsoleMode(GetStdHandle(state.Which), &mode) != 0 ? 1 : 0;
    }
    return state.Console == 1;
}

// How many bytes at the end of text start a UTF-8 character that is not complete yet.
size_t IncompleteTail(std::string_view text) {
    size_t back = 0;
    while (back < text.size() && back < 4) {
        unsigned char c = static_cast<unsigned char>(text[text.size() - 1 - back]);
        ++back;
        if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

bool Fail(StreamState& state, int errorCode) {
    state.Failed = true;
    state.ErrorCode = errorCode;
    return false;
}

bool WriteBytes(StreamState& state, std::string_view bytes) {
    errno = 0;
    if (!bytes.empty() && (std::fwrite(bytes.data(), 1, bytes.size(), state.File) != bytes.size() ||
                           std::ferror(state.File)))
        return Fail(state, errno);
    return true;
}

bool WriteToConsole(StreamState& state, const std::wstring& wide) {
    // What stdio holds goes first, so that the order stays.
    std::fflush(state.File);
    HANDLE console = GetStdHandle(state.Which);
    size_t done = 0;
    while (done < wide.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 8192));
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0)
            return Fail(state, windows::LastErrno());
        done += written;
    }
    return true;
}

// The output code page of the files and pipes the tools write to.
UINT RedirectedCodePage() {
    static const UINT codePage = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetACP();
    return codePage;
}

bool WriteConverted(StreamState& state, const std::wstring& wide, UINT codePage) {
    if (wide.empty()) return true;
    int length = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(),
                        length, nullptr, nullptr);
    return WriteBytes(state, bytes);
}

}  // namespace

void PrepareStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The C run time buffers standard error fully when it goes to a file or a pipe; a message
    // such as scdconv's "waiting for another conversion" must arrive when it is said, as on
    // POSIX, not when the program ends.
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    // Colours (sjgrep --color) are escape sequences: a console shows them once asked to.
    for (DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        HANDLE handle = GetStdHandle(which);
        DWORD mode = 0;
        if (GetConsoleMode(handle, &mode))
            SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

bool IsTerminal(StandardStream stream) {
    return IsConsole(State(stream));
}

void SetRawOutput(bool raw) {
    RawOutput = raw;
}

bool WriteStandard(StandardStream stream, std::string_view bytes, int& errorCode) {
    StreamState& state = State(stream);
    if (!state.Failed) {
        bool written;
        const bool console = IsConsole(state);
        const UINT codePage = RedirectedCodePage();
        if ((stream == StandardStream::Output && RawOutput) || (!console && codePage == CP_UTF8)) {
            written = WriteBytes(state, bytes);
        } else {
            std::string text = std::move(state.Pending);
            text.append(bytes);
            size_t tail = IncompleteTail(text);
            state.Pending.assign(text, text.size() - tail, tail);
            text.resize(text.size() - tail);
            std::wstring wide = windows::WideFromUtf8(text);
            written = console ? WriteToConsole(state, wide) : WriteConverted(state, wide, codePage);
        }
        if (written) return true;
    }
    errorCode = state.ErrorCode;
    return false;
}

bool FlushStandard(StandardStream stream, int& errorCode) {
    StreamState& state = State(stream);
    errno = 0;
    if (!state.Failed && (std::fflush(state.File) != 0 || std::ferror(state.File)))
        Fail(state, errno);
    if (!state.Failed) return true;
    errorCode = state.ErrorCode;
    return false;
}
