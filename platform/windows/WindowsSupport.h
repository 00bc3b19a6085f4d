// What the Windows implementations of platform/ share: UTF-8 <-> UTF-16 for the system's wide
// calls, paths as the system takes them (long ones included), the system's errors as errno
// values, a handle owner, and the language the messages were set to. Used inside platform/windows,
// by the Win32 window (win32/, Windows-only by its folder) and by the tests of the Windows build
// that reach the system themselves (the system's header is included here, and only here, so
// that its names do not clash with ours); tested through
// platform_test and the tools under Wine (scripts/test).
#pragma once

// The system's headers declare names the program uses for its own: the ANSI lead-byte test
// (the program's is CP932's, platform/Cp932.h) is renamed while they are read, and the macros
// that would rename TDayFolder::CreateFile, ReplaceFile and the message box hook are taken
// back.
#define IsDBCSLeadByte WindowsIsDBCSLeadByte
#include <windows.h>
#undef IsDBCSLeadByte
#undef CreateFile
#undef ReplaceFile
#undef MessageBox
#undef HELP_FINDER

#include <string>
#include <string_view>

namespace windows {

// UTF-8 to UTF-16 and back; malformed UTF-8 becomes U+FFFD, a lone surrogate likewise.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

// The path as the wide calls take it: separators as "\", and an absolute path (or a relative
// one of MAX_PATH or more) made full ("." and ".." resolved) and given the "\\?\" prefix (or
// "\\?\UNC\" for a share), so that folders of any depth work. A short relative path is passed
// as it is, against the current folder.
std::wstring SystemPath(const std::string& utf8Path);
// A full path the system gave (GetFinalPathNameByHandleW, GetFullPathNameW) without its
// "\\?\" prefix, as UTF-8 for messages.
std::string PathForPeople(std::wstring_view systemPath);

// ERROR_INVALID_NAME when a component of the full path is a name Windows does not allow for a
// file or folder: a device's name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an
// extension), a character below 32 or one of < > : " | ? *, a final dot or blank; else 0. The
// path's root (C:\, \\server\share\, \\?\) is not looked at. The system itself says little
// about such names (a folder "con" fails as an invalid handle; Wine even makes "a:b" and opens the
// NUL device as a folder), so the day folder asks first.
DWORD ForbiddenNameIn(std::wstring_view fullPath);

// The system's error as an errno value where one means the same (ERROR_FILE_NOT_FOUND:
// ENOENT, ERROR_SHARING_VIOLATION: EBUSY, ...); otherwise WindowsErrorBase + the error, whose
// text SystemErrorUtf8 takes from the system (FormatMessageW).
inline constexpr int WindowsErrorBase = 0x20000000;
int ErrnoFromWindowsError(DWORD error);
inline int LastErrno() {
    return ErrnoFromWindowsError(GetLastError());
}

// The errno value for a path the system did not find or would not take, as precise as POSIX
// says it: ENAMETOOLONG when a component is longer than a name can be (255 characters),
// ENOTDIR when a file stands where a folder should be on the way ("d/file/x"); otherwise
// ErrnoFromWindowsError(error). The system says "not found" or "invalid name" for both.
int PathErrno(DWORD error, std::wstring_view systemPath);

// Whether InitTranslation chose Japanese.
bool JapaneseChosen();

// Closes the handle when it goes (INVALID_HANDLE_VALUE and null: nothing).
class THandle {
  public:
    explicit THandle(HANDLE handle = INVALID_HANDLE_VALUE) : Value(handle) {}
    ~THandle() { Close(); }
    THandle(const THandle&) = delete;
    THandle& operator=(const THandle&) = delete;
    HANDLE Get() const { return Value; }
    bool Valid() const { return Value != INVALID_HANDLE_VALUE && Value != nullptr; }
    HANDLE Release() {
        HANDLE handle = Value;
        Value = INVALID_HANDLE_VALUE;
        return handle;
    }
    // Closes now; false when the system reports a failure (the error stays in GetLastError).
    bool Close() {
        if (!Valid()) return true;
        HANDLE handle = Release();
        return CloseHandle(handle) != 0;
    }

  private:
    HANDLE Value;
};

}  // namespace windows
