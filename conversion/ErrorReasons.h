// System error reasons for the run's messages, as CP932 text in the run's language
// (conversion/MessageLanguage): the program's own words for the common causes, otherwise the
// system's own text converted from the locale's character set (the programs run under the user's
// locale, whose strerror texts may be UTF-8 Japanese). Never raw bytes of another encoding. Tested
// by conversion_run_test (ErrorReasonsTest).
#pragma once

#include <string>

namespace runmsg {

// Why a system call failed: "the disk is full" (ディスクの空きがありません) for ENOSPC, ...
std::string Reason(int errorCode);

// What the user can do when a file or folder could not be written, fitting the cause (a name
// that is too long is not a matter of disk space).
std::string WriteAdvice(int errorCode);
// The same for an input file that could not be opened or read.
std::string ReadAdvice(int errorCode);

}  // namespace runmsg
