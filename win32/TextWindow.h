// Windows of text of the Win32 window: the help (its topics listed on the left, the chosen one
// shown on the right, in Japanese; it stays open beside the main window) and the list of every
// line that would stop a run (modal, with an OK button). Both scale with the DPI.
// Tested by tests/win32_window_test.sh (the help's screenshots).
#pragma once

#include <string>
#include <vector>

#include "presenter/HelpTopics.h"
#include "win32/Win32Support.h"

namespace win32 {

// Opens the help window with these topics (or brings the open one to the front).
void ShowHelpWindow(HWND owner, std::vector<THelpTopic> topics);
// The listing (UTF-8) in a window of its own; returns once it is closed.
void ShowListingWindow(HWND owner, const std::string& listing);

}  // namespace win32
