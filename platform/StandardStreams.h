// Standard output and standard error as the tools write them. Every text the tools print is
// UTF-8; the system shows it as its terminal needs: POSIX writes the bytes as they are; Windows
// writes to a console with WriteConsoleW (UTF-16, right whatever the console's code page) and,
// redirected to a file or a pipe, in the console's output code page (CP932 on a Japanese
// Windows, UTF-8 after "chcp 65001"). Raw output (sjgrep --bytes) goes out as it is everywhere.
// Implementations: platform/posix/StandardStreams.cpp, platform/windows/StandardStreams.cpp;
// tested through the tools (tool_language_test, the Windows stage of scripts/test).
#pragma once

#include <string_view>

enum class StandardStream { Output, Error };

// Made ready before the first write (Windows: binary mode, so "\n" stays one byte as on POSIX,
// and escape sequences for colours on a console). Called once by each tool's main.
void PrepareStandardStreams();

// Whether the stream is a terminal (a console on Windows; never the NUL device).
bool IsTerminal(StandardStream stream);

// From now on the bytes written are passed on as they are, never converted.
void SetRawOutput(bool raw);

// Writes the bytes (buffered where the system buffers). False with errorCode (an errno value,
// 0 when none is known) when the stream failed, now or earlier.
bool WriteStandard(StandardStream stream, std::string_view bytes, int& errorCode);
// Writes out what is buffered; false with errorCode when that failed, now or earlier.
bool FlushStandard(StandardStream stream, int& errorCode);
