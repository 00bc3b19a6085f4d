// The one pattern sjgrep compiles, made from the patterns given (-e, -f or the operand) and the
// options that change what they mean: -F (plain strings), -i (either case) and -x (the whole
// line). Each is a pass over CP932 pattern text that keeps two-byte characters whole.
#pragma once

#include <string>
#include <vector>

class Exception;
struct SjgrepOptions;

// The pattern for the options, in CP932. Raises EConvertError (from the UTF-8 conversion) when a
// pattern is no valid UTF-8. An empty list gives an empty optional: no line can be selected.
std::string SjgrepPattern(const SjgrepOptions& options);

// The pattern text with every character that has a meaning in a pattern escaped.
std::string EscapeForPattern(const std::string& cp932);
// Each ASCII and full-width Latin letter outside [...] becomes a class of both its cases.
std::string IgnoreCasePattern(const std::string& cp932);

// Says on standard error why the patterns could not be compiled (error: what compiling the
// combined pattern raised). The place is shown in the pattern as the user typed it: each
// pattern given is tried alone and the first that fails is the one reported; when each is
// fine alone (the combination crossed a limit), the error is shown against them all.
void ReportSjgrepPatternError(const SjgrepOptions& options, const Exception& error);
