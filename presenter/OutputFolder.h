// The output folder: where the window makes the year folders. The window shows it, the user may
// choose another one (remembered between starts by the window's toolkit: QSettings on Linux, the
// registry on Windows), and every run writes below it. Until one is chosen it is the current
// directory, the folder the program was started in. A remembered folder that is gone when the
// window opens (a USB stick taken out, a folder deleted) is not used: the runs go to the current
// directory and the status list says so; the remembered one stays, so that it is used again once
// it is back. Texts are UTF-8; paths as the system spells them.
// Tested by presenter_test, and through the windows by window_controls_test and win32_window_test.sh.
#pragma once

#include <string>

// The folder as the window shows it: a full path; an empty base stands for the current directory.
std::string ShownOutputFolder(const std::string& base);
// Whether the path names an existing folder (following links).
bool IsExistingFolder(const std::string& path);
// The status list's line when the remembered folder is gone (the folder used instead is shown
// below it).
std::string OutputFolderMissing(const std::string& folder);
