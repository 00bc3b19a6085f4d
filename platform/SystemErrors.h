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

// Whether the error is a quota running out, which users meet as a full disk (POSIX's EDQUOT;
// Windows reports a full quota as ENOSPC already).
bool IsQuotaError(int errorCode);
