// The window program's message boxes. Each box is a child of the main window, so it opens
// centred on it; its title is the window's caption and the box is wide enough to show it in
// full; its text wraps so that it fits a screen of 800 x 600. A box about a run's output offers
// 「フォルダーを開く」, which opens the year folder in the desktop's file manager, or says plainly
// that nothing can open it; a box about a failed run offers 「詳細」, the list of every line that
// would stop the run, so that the file can be fixed in one pass.
//
// An exception that would leave a slot or the program ends up in such a box as well
// (presenter/Guarded.h).
// Tested by window_messages_test.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "presenter/BoxMessage.h"
#include "presenter/Guarded.h"
#include "presenter/WindowView.h"

class QMessageBox;
class QWidget;

// The main window's caption, also the title of every box.
QString WindowCaption();

// The main window while it is shown, else the active window, else null: the parent for boxes
// raised where no window is at hand (the application's message and exception display, help).
QWidget* MessageParent();

// The box for message, not yet shown; its folder button, when it has one, is named
// "OpenFolder", its listing button "Details".
std::unique_ptr<QMessageBox> MakeMessageBox(const TBoxMessage& message, QWidget* parent);
// Shows the box and waits until it is closed; opens the folder when its button was pressed, and
// shows the listing (then the box again) when 「詳細」 was.
void ShowMessageBox(const TBoxMessage& message, QWidget* parent);
// A warning (UTF-8 text) in the same kind of box, and waits until it is closed.
void ShowWarningBox(const QString& text, QWidget* parent);
// Opens folder (a path as the system spells it) in the desktop's file manager, or says why not.
void OpenFolder(const std::string& folder, QWidget* parent);
// Whether the desktop has a program for folders ("xdg-mime query default inode/directory"
// names one): without it, opening a folder starts an opener that fails where nobody sees it.
// Tests replace the check; an empty function restores it. Returns the previous check.
bool FolderHandlerExists();
std::function<bool()> SetFolderHandlerCheck(std::function<bool()> check);

// A question with two answers (UTF-8 button texts): true for the first. The second is the
// default and the answer of Esc.
bool AskQuestion(const QString& text, const QString& yes, const QString& no, QWidget* parent);
// A question with three answers (the presenter's TQuestion, CP932 text and listing): Yes, Middle
// or No (the default and the answer of Esc); 「詳細」, when it has a listing, shows the listing
// and asks again.
QuestionAnswer AskThreeWay(const TQuestion& question, QWidget* parent);
// The end box of a run with 「元に戻す」 besides its other buttons: true when that was pressed.
bool ShowMessageBoxOfferingUndo(const TBoxMessage& message, QWidget* parent);
