// What every command-line tool shares: the top-level guard that turns a failure escaping the
// tool's body into a message and exit status 2, and writes to standard output and error that
// are checked (a full disk or a closed pipe is an error, not a silent success).
// Tested through the tools by tool_language_test.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

inline constexpr int ExitToolError = 2;

// Writing to standard output or standard error failed; the message names the stream and the
// system's reason.
class EOutputError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Writes the bytes to stdout / stderr through stdio's buffers. Raises EOutputError as soon as
// the stream reports a failure, so a tool stops instead of working on for nobody.
void WriteOut(std::string_view bytes);
void WriteErr(std::string_view bytes);
// From now on WriteErr turns the UTF-8 of its texts into CP932 for a terminal of a CP932
// locale: a character CP932 cannot hold becomes "?", and bytes that are no UTF-8 (a file name
// in CP932, say) pass as they are.
void WriteErrAsCp932();
// The same for a terminal of an EUC-JP locale (TerminalEucJp).
void WriteErrAsEucJp();
// UTF-8 text as an EUC-JP terminal shows it: a character EUC-JP cannot hold becomes "?", and
// bytes that are no UTF-8 (a file name in EUC-JP, say) pass as they are.
std::string TerminalEucJp(std::string_view utf8);
// Flushes stdout; raises EOutputError when the buffered bytes cannot be written.
void FlushOut();

// Runs the tool's body and returns its exit status. Afterwards standard output and standard
// error are flushed and checked. A failure escaping the body, or a failed flush, prints
// "<tool>: <what failed>" to stderr (when it can) and returns ExitToolError: out of memory,
// an output error, or any other exception (its message taken as CP932 and shown as UTF-8).
int RunTool(std::string_view toolName, const std::function<int()>& body);
