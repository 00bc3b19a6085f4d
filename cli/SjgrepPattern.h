// The one pattern sjgrep compiles, made from the patterns given (-e, -f or the operand), and the
// compile options of the engine that -F (plain strings), -i (either case) and -x (the whole
// line) stand for: the texts reach the engine as typed, so errors point at what was typed.
// Covered by tests/sjgrep_options_test.cpp and tests/pattern_error_test.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "regex/CompileOptions.h"

class Exception;
struct SjgrepOptions;

// The patterns for the options in CP932, one a line (a line feed separates patterns in the
// engine). Raises EConvertError (from the UTF-8 conversion) when a pattern is no valid UTF-8.
// An empty list gives an empty text: no line can be selected.
std::string SjgrepPattern(const SjgrepOptions& options);
// One pattern typed in UTF-8 as CP932. The yen sign (U+00A5) is a character of its own: CP932
// keeps it at 0x5C, the byte of the escape, so it arrives escaped ("\\"), and "¥500" finds
// "¥500" instead of being the escape "\500".
std::string TypedPatternToCp932(const std::string& utf8);
// The place in the plain conversion (Utf8ToCp932) of a place in TypedPatternToCp932's text,
// both 1-based: an error found in the escape of a yen sign is the yen sign's.
int32_t PlainCp932Place(const std::string& utf8, int32_t escapedPlace);

// The text of a -f file in the encoding the patterns are kept in: UTF-8, or with --bytes
// (rawCp932) CP932. A UTF-8 or UTF-16 byte order mark tells the file's encoding and is dropped;
// otherwise a file of valid UTF-8 is UTF-8, and any other is CP932. Raises ESjgrepUsage when
// UTF-16 text holds a character CP932 cannot hold under --bytes.
std::string DecodePatternFile(const std::string& bytes, bool rawCp932);
// The engine's compile options for -F, -i, -x, -E and -G.
TRegExpOptions SjgrepRegExpOptions(const SjgrepOptions& options);
// Without -E, -G or -F: the one warning line (ending in a line feed) that names the first
// construct of the patterns that means something else in grep's syntax, or empty.
std::string SjgrepSyntaxWarning(const SjgrepOptions& options);

// Says on standard error why the patterns could not be compiled (error: what compiling the
// combined pattern raised). The place is shown in the pattern as the user typed it: each
// pattern given is tried alone and the first that fails is the one reported; when each is
// fine alone (the combination crossed a limit), the error is shown against them all.
void ReportSjgrepPatternError(const SjgrepOptions& options, const Exception& error);
