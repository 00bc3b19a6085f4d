// TMainWindow: the converter's window on Windows, drawn with the system's own controls. It is
// the Win32 view of TWindowPresenter (presenter/WindowPresenter.h), which decides what the
// window shows, asks and does; the window procedure only turns messages (clicks, Esc, F1, the
// year field's arrows and focus, a dropped file, the close box, a change of DPI) into presenter
// calls, and the presenter's requests into control updates and dialogs.
//
// The run goes on this thread: the presenter lets the window's messages through on its clock
// (platform/Application.h's ProcessMessages hook, LetEventsThrough below), as the Qt window
// does. One thread keeps the conversion, its grep and its converted texts away from any
// locking, the questions asked mid-run (replace, close) are plain modal calls, and the window
// still repaints and answers within a tenth of a second.
// Tested by tests/win32_window_test.sh under Wine.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "presenter/WindowPresenter.h"
#include "win32/Layout.h"
#include "win32/Win32Support.h"

namespace win32 {

class TMainWindow : private IWindowView {
  public:
    TMainWindow();
    ~TMainWindow() override;
    TMainWindow(const TMainWindow&) = delete;
    TMainWindow& operator=(const TMainWindow&) = delete;

    // Makes the window, centred on the screen; false when the system refuses.
    bool Create(int showCommand);
    // A file named on the command line: the dialog starts at it.
    void SetStartFile(const std::string& fileName) { Presenter.SetStartFile(fileName); }
    // The message loop until the window is gone; the exit status.
    int RunMessageLoop();

  private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l);
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void OnCommand(int id, int code);
    LRESULT OnNotify(const NMHDR& header);
    void OnDropFiles(HDROP drop);
    LRESULT OnControlColour(HDC context, HWND control);
    void OnPaint();
    // The window's menu (a right click, or the menu key): 「最後の変換を元に戻す」.
    void OnContextMenu(LPARAM where);
    void RestoreFocus();
    void MakeControls();
    void ApplyDpi(UINT dpi);
    void AddTip(HWND control, const char* tip);
    // Keys the window takes before the dialog manager: F1 for the help.
    bool PreTranslate(const MSG& message);
    void HandleMessage(MSG& message);
    HWND Control(ControlId id) const;

    // IWindowView
    std::string YearText() override;
    void SetYearText(const std::string& text) override;
    void ShowYearProblem(const std::string& text) override;
    std::optional<std::string> ChooseFile(const TDialogStart& start) override;
    void ShowStatus(const std::string& text) override;
    void SetProgressShape(ProgressShape shape) override;
    void SetProgress(int thousandths) override;
    void SetConvertButton(const char* caption, const char* tip) override;
    bool Ask(const TQuestion& question) override;
    QuestionAnswer AskOfThree(const TQuestion& question) override;
    void ShowEndBox(const TBoxMessage& message) override;
    bool ShowEndBoxOfferingUndo(const TBoxMessage& message) override;
    EndBoxAnswer ShowEndBoxOfferingAllYears(const TBoxMessage& message, bool undo) override;
    void LetEventsThrough() override;
    void CloseWindow() override;
    void ShowOutputFolder(const std::string& folder) override;
    std::optional<std::string> ChooseFolder(const std::string& start) override;
    std::string RememberedOutputFolder() override;
    void RememberOutputFolder(const std::string& folder) override;

    TWindowPresenter Presenter{*this};
    HWND Window = nullptr;
    HWND Tips = nullptr;
    std::array<HWND, Layout.size()> Controls{};
    HWND YearArrows = nullptr;
    UINT Dpi = 96;
    TFont BodyFont, BannerFont, VersionFont;
    TIcon Icon;
    TBrush Background;
    HWND LastFocus = nullptr;  // the control that had the focus last
    std::string DroppedFile;   // converted once the drop is over
    bool QuitSeen = false;     // a WM_QUIT taken by the run's message pump
};

}  // namespace win32
