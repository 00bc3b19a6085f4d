// The file and directory services on Windows: UTF-8 paths become UTF-16 for the wide calls
// (WindowsSupport.h), files are shared for reading, writing and deleting so that a search never
// keeps another program from its files, and the system's errors become errno values. The
// standard input ("-") is a duplicate of the process's handle. A read blocked on a pipe or a
// console ends when a stop request cancels it (StopRequests.cpp calls CancelSynchronousIo).
// Tested by platform_test under Wine.
#include "platform/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <vector>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/SystemErrors.h"
#include "platform/windows/WindowsSupport.h"

using windows::LastErrno;
using windows::SystemPath;
using windows::THandle;

std::string GetCurrentDir() {
    DWORD length = GetCurrentDirectoryW(0, nullptr);
    std::vector<wchar_t> buffer(length + 1);
    length = GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0 || length >= buffer.size())
        throw EInOutError("Cannot read the current directory: " + SystemErrorText(LastErrno()),
                          LastErrno());
    return windows::PathForPeople(std::wstring_view(buffer.data(), length));
}

bool SetCurrentDir(const std::string& dir) {
    return !dir.empty() && SetCurrentDirectoryW(SystemPath(dir).c_str()) != 0;
}

bool CreateDir(const std::string& dir) {
    return !dir.empty() && CreateDirectoryW(SystemPath(dir).c_str(), nullptr) != 0;
}

FileStatus StatusOf(const std::string& path) {
    // Opened for its attributes only, which no other program's sharing mode forbids, and
    // through links to what they point at.
    THandle file(CreateFileW(SystemPath(path).c_str(), FILE_READ_ATTRIBUTES,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file.Valid())
        return {FileKind::Missing, windows::PathErrno(GetLastError(), SystemPath(path)), 0};
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) return {FileKind::Other, 0, 0};
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(file.Get(), &info)) return {FileKind::Missing, LastErrno(), 0};
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {FileKind::Directory, 0, 0};
    return {FileKind::Regular, 0, (uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow};
}

bool FileExists(const std::string& fileName) {
    return StatusOf(fileName).Kind == FileKind::Regular;
}

uint64_t RegularFileSize(const std::string& fileName) {
    FileStatus status = StatusOf(fileName);
    return status.Kind == FileKind::Regular ? status.Size : 0;
}

bool IsAbsolutePath(const std::string& path) {
    // \\server\share, \\?\C:\..., and "\x" rooted on the current drive, which the current
    // folder must not be put before either.
    if (!path.empty() && IsPathSeparator(path[0])) return true;
    return path.size() >= 3 &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
           path[1] == ':' && IsPathSeparator(path[2]);
}

bool IsPathSeparator(char c) {
    return c == '\\' || c == '/';
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (IsPathSeparator(folder.back())) return folder + name;
    return folder + "\\" + name;
}

std::string ExeName() {
    std::vector<wchar_t> buffer(MAX_PATH);
    while (true) {
        DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return {};
        if (length < buffer.size())
            return windows::PathForPeople(std::wstring_view(buffer.data(), length));
        buffer.resize(buffer.size() * 2);
    }
}

std::string SystemErrorText(int errorCode) {
    return SystemErrorCp932(errorCode);
}

namespace {

void WriteWhole(const std::string& fileName, const std::string& bytes, DWORD disposition,
                bool append) {
    auto fail = [&](const char* what) {
        throw EFCreateError(std::string(what) + " \"" + fileName + "\". " +
                            SystemErrorText(LastErrno()));
    };
    THandle file(CreateFileW(SystemPath(fileName).c_str(),
                             append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) fail("Cannot create file");
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr))
            fail("Cannot write file");
        done += written;
    }
    if (!file.Close()) fail("Cannot write file");
}

std::function<bool()>& ReadStopCheck() {
    static std::function<bool()> check;
    return check;
}

// After a read was cancelled: stop when asked to, else try again.
void StopIfRequested() {
    if (ReadStopCheck() && ReadStopCheck()()) throw EReadStopped();
}

HANDLE AsHandle(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

// A pipe's ReadFile waits inside the system until its writer sends something, deaf to the
// window's 中止 and to closing it. So a pipe is read only once it holds data (or its writer is
// gone); meanwhile the wait goes in short slices, between which the user interface handles its
// events and a stop request ends the wait.
void WaitForPipeData(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_PIPE) return;
    while (true) {
        DWORD available = 0;
        // A failure (the writer gone, or no named pipe at all) is for ReadFile to report.
        if (!PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) || available > 0)
            return;
        Sleep(20);
        ProcessMessages();
        StopIfRequested();
    }
}

}  // namespace

void WriteNewFile(const std::string& fileName, const std::string& bytes) {
    WriteWhole(fileName, bytes, CREATE_ALWAYS, false);
}

void AppendToFile(const std::string& fileName, const std::string& bytes) {
    WriteWhole(fileName, bytes, OPEN_ALWAYS, true);
}

std::function<bool()> SetReadStopCheck(std::function<bool()> check) {
    std::function<bool()> previous = std::move(ReadStopCheck());
    ReadStopCheck() = std::move(check);
    return previous;
}

TByteFile::TByteFile(const std::string& fileName) : FileName(fileName) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (fileName == "-") {
        // A handle of its own, so that closing it leaves standard input open.
        HANDLE process = GetCurrentProcess();
        HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        if (input == nullptr || input == INVALID_HANDLE_VALUE ||
            !DuplicateHandle(process, input, process, &handle, 0, FALSE, DUPLICATE_SAME_ACCESS))
            throw EInOutError(SystemErrorText(EBADF), EBADF);
    } else {
        handle = CreateFileW(SystemPath(fileName).c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            int error = windows::PathErrno(GetLastError(), SystemPath(fileName));
            // A folder cannot be opened as a file: say so, as POSIX does.
            if (error == EACCES && StatusOf(fileName).Kind == FileKind::Directory) error = EISDIR;
            throw EInOutError(SystemErrorText(error), error);
        }
    }
    Handle = reinterpret_cast<std::intptr_t>(handle);
}

TByteFile::~TByteFile() {
    if (Handle != -1) CloseHandle(AsHandle(Handle));
}

namespace {
std::atomic<uint64_t> BytesRead{0};
}  // namespace

uint64_t BytesReadFromFiles() {
    return BytesRead.load(std::memory_order_relaxed);
}

size_t TByteFile::BlockRead(void* buffer, size_t count) {
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
    while (true) {
        WaitForPipeData(AsHandle(Handle));
        DWORD read = 0;
        if (ReadFile(AsHandle(Handle), buffer, chunk, &read, nullptr)) {
            BytesRead.fetch_add(read, std::memory_order_relaxed);
            return read;
        }
        DWORD error = GetLastError();
        // The writer of a pipe closed it: the end of the data.
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
        if (error == ERROR_OPERATION_ABORTED) {  // cancelled by a stop request
            StopIfRequested();
            continue;
        }
        int code = windows::ErrnoFromWindowsError(error);
        throw EInOutError(SystemErrorText(code), code);
    }
}

void TByteFile::Close() {
    if (Handle == -1) return;
    HANDLE handle = AsHandle(Handle);
    Handle = -1;
    if (!CloseHandle(handle)) throw EInOutError(SystemErrorText(LastErrno()), LastErrno());
}
