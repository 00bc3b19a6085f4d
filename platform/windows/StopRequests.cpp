// Stop requests on Windows: the console's control handler records Ctrl-C (exit status 130, as
// SIGINT), Ctrl-Break, closing the console window, logging off and shutting down (143, as
// SIGTERM). The handler runs on a thread of its own; it cancels a read the main thread is
// blocked in (a pipe, the console), which TByteFile then ends as stopped. For the last three
// the system ends the process once the handler returns, so the handler does not return: the
// run stops at its next safe point, cleans up and exits, which ends the process (the system
// allows about five seconds). Tested by the Windows stage of scripts/test (scdconv stopped by
// Ctrl-C under Wine).
#include "platform/windows/WindowsSupport.h"

#include <atomic>

#include "platform/StopRequests.h"

namespace {

std::atomic<int> StopStatus{0};
HANDLE MainThread = nullptr;

BOOL WINAPI OnControl(DWORD event) {
    const bool interrupt = event == CTRL_C_EVENT;
    int expected = 0;
    StopStatus.compare_exchange_strong(expected, interrupt ? 130 : 143);
    if (MainThread != nullptr) CancelSynchronousIo(MainThread);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        Sleep(INFINITE);  // returning would end the process before the run has cleaned up
    return TRUE;
}

// Ends the process with the status a POSIX shell would show; output still buffered is lost, as
// it is when a signal ends a program.
BOOL WINAPI ExitOnControl(DWORD event) {
    ExitProcess(event == CTRL_C_EVENT ? 130 : 143);
}

}  // namespace

void ExitOnStopRequest() {
    SetConsoleCtrlHandler(ExitOnControl, TRUE);
}

void InstallStopHandlers() {
    HANDLE process = GetCurrentProcess();
    if (MainThread == nullptr)
        DuplicateHandle(process, GetCurrentThread(), process, &MainThread, 0, FALSE,
                        DUPLICATE_SAME_ACCESS);
    SetConsoleCtrlHandler(OnControl, TRUE);
}

bool StopRequested() {
    return StopStatus.load() != 0;
}

int StopExitStatus() {
    return StopStatus.load();
}
