// Stop requests on POSIX: SIGINT, SIGTERM and SIGHUP set a flag. The handlers are installed
// without SA_RESTART, so that a read blocked on a FIFO or a terminal returns with EINTR and the
// reader can look at the flag. Tested by day_folder_test (scdconv stopped by a signal).
#include "platform/StopRequests.h"

#include <signal.h>

#include <csignal>

namespace {

volatile std::sig_atomic_t StopSignal = 0;

void OnStopSignal(int signalNumber) {
    StopSignal = signalNumber;
}

}  // namespace

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a read blocked on a FIFO or a terminal returns
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void ExitOnStopRequest() {
    // The default action of SIGINT and SIGTERM ends the process as a shell expects.
}

bool StopRequested() {
    return StopSignal != 0;
}

int StopExitStatus() {
    return StopSignal != 0 ? 128 + StopSignal : 0;
}
