// Application hooks that the engine calls and the window or a command-line tool fills in.
#pragma once

#include <functional>
#include <string>

// Lets the user interface handle pending events (repaints, button presses) in the middle of
// long work. The default does nothing; the window installs one that runs its event loop.
void ProcessMessages();
// Installs the hook; an empty function restores the default. Returns the previous hook.
std::function<void()> SetProcessMessagesHook(std::function<void()> hook);

// The full path of the running program.
std::string ExeName();

// The same path with its extension (if any) replaced by ext, e.g. ".HLP".
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// The last component of a path.
std::string ExtractFileName(const std::string& path);
