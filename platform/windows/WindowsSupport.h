// What the Windows implementations of platform/ share: UTF-8 <-> UTF-16 for the system's wide
// calls, paths as the system takes them (long ones included), the system's errors as errno
// values, a handle owner, and the language the messages were set to. Used inside
// platform/windows and by the Win32 window (win32/, Windows-only by its folder); tested through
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

// The system's error as an errno value where one means the same (ERROR_FILE_NOT_FOUND:
// ENOENT, ERROR_SHARING_VIOLATION: EBUSY, ...); otherwise WindowsErrorBase + the error, whose
// text SystemErrorUtf8 takes from the system (FormatMessageW).
inline constexpr int WindowsErrorBase = 0x20000000;
int ErrnoFromWindowsError(DWORD error);
inline int LastErrno() {
    return ErrnoFromWindowsError(GetLastError());
}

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
