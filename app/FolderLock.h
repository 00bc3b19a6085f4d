// TFolderLock: one conversion at a time per year folder. A run holds an advisory lock (flock) on
// the folder while it writes, so that two runs into one folder never mix their day files: the
// second waits until the first has written everything, then writes its own over it.
//
// The lock is taken on the folder's own descriptor and goes with the process: a run that is
// killed releases it at once. Only conversion runs ask for it; other programs are not kept out.
// Tested by day_folder_test.
#pragma once

#include <functional>

class TFolderLock {
  public:
    // What to do while another run holds the lock: Waiting is called once, when the first try
    // fails; KeepWaiting between tries (every 50 ms), false to give up. Without KeepWaiting the
    // lock is tried once.
    struct WaitHooks {
        std::function<void()> Waiting;
        std::function<bool()> KeepWaiting;
    };

    // Locks the folder open at folderFd (not taken over). Holds() tells whether it succeeded;
    // an error other than "held by another" is kept in Error (errno value).
    TFolderLock(int folderFd, const WaitHooks& hooks);
    ~TFolderLock();
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    bool Holds() const { return Held; }
    int Error() const { return ErrorCode; }

  private:
    int Fd;
    bool Held = false;
    int ErrorCode = 0;
};
