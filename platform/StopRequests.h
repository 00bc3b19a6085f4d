// Requests from outside that a tool stop: Ctrl-C, a request to terminate, the terminal going
// away. On POSIX these are SIGINT, SIGTERM and SIGHUP; on Windows Ctrl-C, Ctrl-Break, closing
// the console window, logging off and shutting down. The handler only records the request; the
// work sees it at its next safe point (StopRequested) and ends as if cancelled. A read blocked
// on a pipe, a FIFO or a terminal returns too, so that TByteFile can end it (Files.h).
// Implementations: platform/posix/StopRequests.cpp, platform/windows/StopRequests.cpp; tested
// by day_folder_test (a stopped scdconv) and the Windows stage of scripts/test.
#pragma once

// Installs the handlers; until then the system's defaults stand.
void InstallStopHandlers();

// For a tool that has nothing to clean up (sjgrep, sjre): a stop request ends the process at
// once with the status StopExitStatus would give. POSIX's default action already does that (a
// shell shows 130 or 143); Windows' own would end with STATUS_CONTROL_C_EXIT.
void ExitOnStopRequest();

// Whether a stop was requested since the handlers were installed.
bool StopRequested();

// The exit status a stopped tool returns, as shells show a program ended by that signal:
// 130 for SIGINT and Ctrl-C, 129 for SIGHUP, 143 for SIGTERM and for the other Windows
// requests (Ctrl-Break, closing the console, logging off, shutting down); 0 while none came.
int StopExitStatus();
