// The Win32 window's dialogs: the questions and the end box (task dialogs centred on the
// window, in the window's caption), the list of every line that would stop a run, the file
// dialog (IFileOpenDialog, *.scd), the folder dialog, opening the year folder in Explorer, and
// a warning.
// Tested by tests/win32_window_test.sh.
#pragma once

#include <optional>
#include <string>

#include "presenter/WindowView.h"
#include "win32/Win32Support.h"

namespace win32 {

// Two answers: true for the first; the second is the default and the answer of Esc.
bool AskQuestion(HWND owner, const TQuestion& question);
// Three answers (Yes, Middle, No: the default and the answer of Esc); 「詳細」, when the question
// has a listing, shows it and then the question again.
QuestionAnswer AskThreeWay(HWND owner, const TQuestion& question);
// The box and its buttons: 「フォルダーを開く」 opens the folder, 「詳細」 shows the listing and
// then the box again. Waits until it is closed.
void ShowEndBox(HWND owner, const TBoxMessage& message);
// The same with 「元に戻す」 besides: true when that was pressed.
bool ShowEndBoxOfferingUndo(HWND owner, const TBoxMessage& message);
// The same with 「すべての年を変換」 (and 「元に戻す」 when undo) besides: what was pressed.
EndBoxAnswer ShowEndBoxOfferingAllYears(HWND owner, const TBoxMessage& message, bool undo);
// A warning (UTF-8) with an OK button.
void ShowWarning(HWND owner, const std::string& text);
// The file dialog for a .scd file, starting at start; the chosen file (UTF-8), or nothing.
std::optional<std::string> ChooseScdFile(HWND owner, const TDialogStart& start);
// The folder dialog (IFileOpenDialog picking folders), starting at start; the chosen folder
// (UTF-8), or nothing.
std::optional<std::string> ChooseFolder(HWND owner, const std::string& start);
// Opens folder in Explorer, or says why not.
void OpenFolder(HWND owner, const std::string& folder);

}  // namespace win32
