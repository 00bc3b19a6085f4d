// The year folder's lock on Windows: LockFileEx on the first byte of the hidden file
// ".scdconv.lock" in the folder (LockFileEx takes files, not folders). The file stays for the
// next run; the system releases the lock when the process ends, however it ends. Tested by
// day_folder_test and the Windows stage of scripts/test (a second run waits).
#include "platform/FolderLock.h"

#include <cerrno>

#include "platform/DayFolder.h"
#include "platform/Files.h"
#include "platform/windows/WindowsSupport.h"

namespace {

// 0 when locked, EWOULDBLOCK when another holds it, else the errno value.
int TryLock(HANDLE file) {
    OVERLAPPED at{};
    if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
        return 0;
    DWORD error = GetLastError();
    return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING
               ? EWOULDBLOCK
               : windows::ErrnoFromWindowsError(error);
}

}  // namespace

TFolderLock::TFolderLock(const TDayFolder& folder, const WaitHooks& hooks) : Handle(-1) {
    HANDLE file = CreateFileW(windows::SystemPath(folder.FilePath(LockFileName())).c_str(),
                              GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_HIDDEN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        ErrorCode = windows::LastErrno();
        return;
    }
    Handle = reinterpret_cast<std::intptr_t>(file);
    int error = TryLock(file);
    if (error == EWOULDBLOCK && hooks.KeepWaiting) {
        if (hooks.Waiting) hooks.Waiting();
        while (error == EWOULDBLOCK && hooks.KeepWaiting()) {
            Sleep(50);
            error = TryLock(file);
        }
    }
    Held = error == 0;
    ErrorCode = error == EWOULDBLOCK ? 0 : error;
}

const char* TFolderLock::LockFileName() {
    return ".scdconv.lock";
}

TFolderLock::~TFolderLock() {
    if (Handle == -1) return;
    HANDLE file = reinterpret_cast<HANDLE>(Handle);
    if (Held) {
        OVERLAPPED at{};
        UnlockFileEx(file, 0, 1, 0, &at);
    }
    CloseHandle(file);
}
