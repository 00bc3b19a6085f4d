// The year folder's advisory lock on POSIX: flock on the folder's descriptor.
#include "platform/FolderLock.h"

#include <sys/file.h>

#include <cerrno>
#include <ctime>

#include "platform/DayFolder.h"

namespace {

// 0 when locked, EWOULDBLOCK when another holds it, else the errno value.
int TryLock(int fd) {
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

void Pause() {
    timespec pause{0, 50'000'000};
    nanosleep(&pause, nullptr);  // a signal ends it early: the caller's check sees it sooner
}

}  // namespace

TFolderLock::TFolderLock(const TDayFolder& folder, const WaitHooks& hooks)
    : Handle(folder.Handle()) {
    int error = TryLock(static_cast<int>(Handle));
    if (error == EWOULDBLOCK && hooks.KeepWaiting) {
        if (hooks.Waiting) hooks.Waiting();
        while (error == EWOULDBLOCK && hooks.KeepWaiting()) {
            Pause();
            error = TryLock(static_cast<int>(Handle));
        }
    }
    Held = error == 0;
    ErrorCode = error == EWOULDBLOCK ? 0 : error;
}

const char* TFolderLock::LockFileName() {
    return "";  // the lock is on the folder's own descriptor
}

TFolderLock::~TFolderLock() {
    if (Held) flock(static_cast<int>(Handle), LOCK_UN);
}
