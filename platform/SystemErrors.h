// The system's own error texts (strerror) for messages. Once a program has taken its locale
// from the environment, strerror answers in the locale's language and encoding (UTF-8 Japanese,
// EUC-JP, ...); these turn that text into the encoding the message is built in, so that bytes
// of one encoding are never pasted into a text of another. When the text cannot be converted,
// the C locale's English text stands. On Windows the errno values come from the system's own
// errors (platform/windows/WindowsErrors.h), and the texts are the program's own, in English or
// Japanese. Implementations: platform/posix/SystemErrors.cpp, platform/windows/SystemErrors.cpp;
// tested by conversion_run_test (ErrorReasonsTest).
#pragma once

#include <string>

// For what the tools print on the terminal.
std::string SystemErrorUtf8(int errorCode);
// For texts inside the program (exception messages, the window's messages).
std::string SystemErrorCp932(int errorCode);

// The errno value the program's own words cover for an error that only one system has: a
// quota that ran out (POSIX's EDQUOT) is a full disk, ENOSPC; a name the file system forbids
// (Windows: ERROR_INVALID_NAME) is ForbiddenNameError. Any other error stays as it is.
int CommonErrorNumber(int errorCode);
// A name the file system does not allow (characters, reserved names); no errno value says it.
inline constexpr int ForbiddenNameError = 0x10000001;
