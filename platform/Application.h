// Application hooks that the engine calls and the window or a command-line tool fills in.
// Tested by platform_test.
#pragma once

#include <exception>
#include <functional>
#include <string>

// Lets the user interface handle pending events (repaints, button presses) in the middle of
// long work. The default does nothing; the window installs one that runs its event loop.
void ProcessMessages();
// Installs the hook; an empty function restores the default. Returns the previous hook.
std::function<void()> SetProcessMessagesHook(std::function<void()> hook);

// The simple message box with an OK button (text in CP932). The default writes the text to
// stderr; the window installs a real message box.
void MessageBox(const std::string& text);
std::function<void(const std::string&)> SetMessageBoxHook(
    std::function<void(const std::string&)> hook);

// The application's exception display: shows an exception's message (CP932) to the user.
void ShowException(const std::exception& e);
std::function<void(const std::string&)> SetExceptionDisplayHook(
    std::function<void(const std::string&)> hook);

// The application's help file, and the help command that asks the help viewer for something
// (command 11 with data 0: the help file's topics). The default viewer does nothing and
// answers false.
std::string& HelpFile();
bool HelpCommand(int command, long data);
std::function<bool(const std::string& helpFile, int command, long data)> SetHelpHook(
    std::function<bool(const std::string& helpFile, int command, long data)> hook);
inline constexpr int HELP_FINDER = 11;

// The full path of the running program.
std::string ExeName();

// The same path with its extension (if any) replaced by ext, e.g. ".HLP".
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// The last component of a path.
std::string ExtractFileName(const std::string& path);
