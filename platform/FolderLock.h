// TFolderLock: one conversion at a time per year folder. A run holds an advisory lock (flock) on
// the folder while it writes, so that two runs into one folder never mix their day files: the
// second waits until the first has written everything, then writes its own over it.
//
// On POSIX the lock is taken on the folder's own descriptor; on Windows (LockFileEx needs a
// file) on the hidden file ".scdconv.lock" inside the folder, which is left there for the next
// run. Either way it goes with the process: a run that is killed releases it at once. Only
// conversion runs ask for it; other programs are not kept out. Implementations:
// platform/posix/FolderLock.cpp, platform/windows/FolderLock.cpp; tested by day_folder_test.
#pragma once

#include <cstdint>
#include <functional>

class TDayFolder;

class TFolderLock {
  public:
    // What to do while another run holds the lock: Waiting is called once, when the first try
    // fails; KeepWaiting between tries (every 50 ms), false to give up. Without KeepWaiting the
    // lock is tried once.
    struct WaitHooks {
        std::function<void()> Waiting;
        std::function<bool()> KeepWaiting;
    };

    // Locks the folder (which must outlive the lock). Holds() tells whether it succeeded; an
    // error other than "held by another" is kept in Error (errno value).
    TFolderLock(const TDayFolder& folder, const WaitHooks& hooks);
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    bool Holds() const { return Held; }
    int Error() const { return ErrorCode; }

    // The name of the file inside the folder that the lock is taken on, where the system needs
    // one (Windows: ".scdconv.lock"); empty where the folder itself is locked (POSIX). Tests
    // that compare a folder's files leave it out.
    static const char* LockFileName();

  private:
    std::intptr_t Handle;  // what the lock is taken on
    bool Held = false;
    int ErrorCode = 0;
};
