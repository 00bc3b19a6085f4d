// The texts Qt itself shows - the file dialog, the buttons of message boxes, the context menus
// of text fields - in Japanese like the rest of the program: Debian's Qt translations
// (qt6-translations-l10n) for qtbase, and the Japanese locale for dates and sizes.
// Tested by window_controls_test.
#pragma once

class QCoreApplication;

// Installs the Japanese qtbase translation into application; false when it is not installed.
bool InstallJapaneseQtTexts(QCoreApplication& application);
