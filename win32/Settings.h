// What the Win32 window remembers between starts: text values under the user's registry key
// HKEY_CURRENT_USER\Software\fromv075tov08 (the output folder, presenter/OutputFolder.h).
// Tested by tests/win32_window_test.sh under Wine.
#pragma once

#include <string>

namespace win32 {

// The value's text (UTF-8), or empty when it was never set or cannot be read.
std::string RememberedText(const wchar_t* name);
// Sets the value; a registry that refuses it is not worth a message: the window only forgets.
void RememberText(const wchar_t* name, const std::string& utf8);

}  // namespace win32
