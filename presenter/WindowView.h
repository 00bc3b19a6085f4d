// What the window's presenter (TWindowPresenter) asks of a window: the toolkit's side of the
// window, drawing and dialogs only. The Qt window (qt/MainWindow.h), the Win32 window
// (win32/MainWindow.h) and the tests' fake view (tests/presenter_test.cpp) implement it.
// Texts are UTF-8 unless said otherwise.
#pragma once

#include <optional>
#include <string>

#include "presenter/BoxMessage.h"

// What the progress bar shows: nothing yet, thousandths of the file read, or a busy bar (a run
// of a pipe, whose size is unknown).
enum class ProgressShape { Empty, Thousandths, Busy };

// A question with two answers, or three (Middle between them); No is the default and the answer
// of Esc. A Listing (CP932) is offered by 「詳細」.
struct TQuestion {
    std::string Text;  // CP932
    const char* Yes;
    const char* No;
    const char* Middle = nullptr;
    std::string Listing;
};

enum class QuestionAnswer { Yes, Middle, No };

// The end box of a run whose file holds records of other years offers to convert them all.
inline constexpr const char* AllYearsCaption = "すべての年を変換";
// What closed that end box: its OK (or Esc), 「元に戻す」, or 「すべての年を変換」.
enum class EndBoxAnswer { Close, Undo, AllYears };

// Where the file dialog opens: a folder and the file selected in it (as given, perhaps relative
// to the current directory), or empty for the dialog's own choice.
struct TDialogStart {
    std::string Folder;
    std::string File;
};

class IWindowView {
  public:
    virtual ~IWindowView() = default;

    // The year field's text as it is now.
    virtual std::string YearText() = 0;
    // The year field shows text (a year the presenter checked).
    virtual void SetYearText(const std::string& text) = 0;
    // Says why the year field went back to the last year: a balloon at the field.
    virtual void ShowYearProblem(const std::string& text) = 0;
    // The file dialog (*.scd): the chosen file, or nothing when cancelled.
    virtual std::optional<std::string> ChooseFile(const TDialogStart& start) = 0;
    // The status list holds text as its one item, or nothing when text is empty.
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void SetProgressShape(ProgressShape shape) = 0;
    virtual void SetProgress(int thousandths) = 0;
    // The convert button's caption and tip (「ﾌｧｲﾙ変換」, or 「中止」 during a search).
    virtual void SetConvertButton(const char* caption, const char* tip) = 0;
    // Asks and waits: true for the first answer.
    virtual bool Ask(const TQuestion& question) = 0;
    // Asks a question with three answers (and 「詳細」 when it has a listing) and waits. A view
    // that shows only two buttons offers Yes and No.
    virtual QuestionAnswer AskOfThree(const TQuestion& question) {
        return Ask(question) ? QuestionAnswer::Yes : QuestionAnswer::No;
    }
    // The box at the end of a run (or a cancelled dialog), and waits until it is closed.
    virtual void ShowEndBox(const TBoxMessage& message) = 0;
    // The end box of a run that can be taken back, with 「元に戻す」 besides: true when that was
    // pressed. A view without the button shows the plain end box.
    virtual bool ShowEndBoxOfferingUndo(const TBoxMessage& message) {
        ShowEndBox(message);
        return false;
    }
    // The end box of a run whose file holds other years, with 「すべての年を変換」 besides (and
    // 「元に戻す」 when undo is true), and waits. A view without the button shows the box it has.
    virtual EndBoxAnswer ShowEndBoxOfferingAllYears(const TBoxMessage& message, bool undo) {
        if (undo) return ShowEndBoxOfferingUndo(message) ? EndBoxAnswer::Undo : EndBoxAnswer::Close;
        ShowEndBox(message);
        return EndBoxAnswer::Close;
    }
    // Handles the events that are waiting (repaints, clicks, keys) and returns.
    virtual void LetEventsThrough() = 0;
    // Closes the window now.
    virtual void CloseWindow() = 0;
    // After the file dialog: closes what it left open (a popup would take the next click).
    virtual void CloseLeftOverPopups() {}

    // The output folder (presenter/OutputFolder.h): the line that shows where the year folders
    // go, the folder dialog (starting at start; the chosen folder, or nothing when cancelled),
    // and the folder remembered between starts (empty when none is) in the toolkit's settings.
    virtual void ShowOutputFolder(const std::string& folder) { (void)folder; }
    virtual std::optional<std::string> ChooseFolder(const std::string& start) {
        (void)start;
        return std::nullopt;
    }
    virtual std::string RememberedOutputFolder() { return {}; }
    virtual void RememberOutputFolder(const std::string& folder) { (void)folder; }
};
