// The Win32 window's dialogs.
#include "win32/Dialogs.h"

#include <shellapi.h>
#include <shobjidl.h>

#include <vector>

#include "platform/Cp932.h"
#include "win32/TextWindow.h"

namespace win32 {

namespace {

// Custom button ids start at 100, above the standard dialog results such as IDOK and IDCANCEL, so
// a custom answer is never mistaken for Esc or OK; the end box uses IDOK itself as its OK button's
// id.
enum : int {
    FirstAnswer = 100,
    SecondAnswer,
    OpenFolderButton,
    DetailsButton,
    MiddleAnswer,
    UndoButton,
    AllYearsButton
};

// A task dialog centred on its owner; the button pressed (IDCANCEL for Esc or the close box).
int ShowTaskDialog(HWND owner, PCWSTR icon, const std::wstring& text, const std::wstring& details,
                   const std::vector<TASKDIALOG_BUTTON>& buttons, int defaultButton) {
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    // TDF_ALLOW_DIALOG_CANCELLATION lets Esc and the close box end the dialog with IDCANCEL even
    // when no Cancel button is listed, and the position flag centres the dialog on owner rather
    // than on the screen.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
    config.pszWindowTitle = WindowCaption;
    config.pszMainIcon = icon;
    // The figures follow the main text, all of them in view.
    std::wstring content = details.empty() ? text : text + L"\n\n" + details;
    config.pszContent = content.c_str();
    // With no custom buttons a single common OK button is shown; with custom buttons there are no
    // common ones, so the result is one of the given ids or IDCANCEL.
    config.dwCommonButtons = buttons.empty() ? TDCBF_OK_BUTTON : 0;
    // The buttons hold only pointers to text the caller owns, so that text must live until this
    // call returns.
    config.pButtons = buttons.empty() ? nullptr : buttons.data();
    config.cButtons = static_cast<UINT>(buttons.size());
    // defaultButton is a button id such as SecondAnswer or IDOK, not an index into buttons.
    config.nDefaultButton = defaultButton;
    int pressed = IDCANCEL;
    if (FAILED(TaskDialogIndirect(&config, &pressed, nullptr, nullptr))) {
        // Without the task dialog (no common controls 6): a plain box says it all.
        MessageBoxW(owner, content.c_str(), WindowCaption, MB_OK | MB_ICONINFORMATION);
        // Callers read IDCANCEL as their negative answer: AskQuestion gives false, AskThreeWay
        // gives No and the end box gives Close.
        return IDCANCEL;
    }
    return pressed;
}

}  // namespace

bool AskQuestion(HWND owner, const TQuestion& question) {
    // Kept as locals because the button array stores only pointers into them; note the answers are
    // UTF-8 while the question's text is CP932.
    std::wstring yes = WideFromUtf8(question.Yes), no = WideFromUtf8(question.No);
    std::vector<TASKDIALOG_BUTTON> buttons{{FirstAnswer, yes.c_str()}, {SecondAnswer, no.c_str()}};
    // Enter on the default and Esc both give SecondAnswer or IDCANCEL, so only the first button
    // returns true.
    return ShowTaskDialog(owner, TD_WARNING_ICON, WideFromCp932(question.Text), {}, buttons,
                          SecondAnswer) == FirstAnswer;
}

QuestionAnswer AskThreeWay(HWND owner, const TQuestion& question) {
    // When Middle is null, middle is built from an empty string and never offered.
    std::wstring yes = WideFromUtf8(question.Yes), no = WideFromUtf8(question.No),
                 middle = WideFromUtf8(question.Middle != nullptr ? question.Middle : ""),
                 details = WideFromUtf8("詳細");
    // Buttons from left to right: Yes, the middle answer if any, No, then 詳細 only when there is a
    // listing.
    std::vector<TASKDIALOG_BUTTON> buttons{{FirstAnswer, yes.c_str()}};
    if (question.Middle != nullptr) buttons.push_back({MiddleAnswer, middle.c_str()});
    buttons.push_back({SecondAnswer, no.c_str()});
    if (!question.Listing.empty()) buttons.push_back({DetailsButton, details.c_str()});
    // 詳細 opens the listing window and then shows the same question again; every other result ends
    // the loop.
    while (true) {
        int pressed = ShowTaskDialog(owner, TD_WARNING_ICON, WideFromCp932(question.Text), {},
                                     buttons, SecondAnswer);
        if (pressed == DetailsButton) {
            ShowListingWindow(owner, Cp932ToUtf8(question.Listing));
            continue;  // back to the question
        }
        if (pressed == FirstAnswer) return QuestionAnswer::Yes;
        if (pressed == MiddleAnswer) return QuestionAnswer::Middle;
        // The No button, Esc and the close box all count as No.
        return QuestionAnswer::No;
    }
}

namespace {

// The end box, with 「元に戻す」 when offerUndo and 「すべての年を変換」 when offerAllYears: what
// was pressed.
EndBoxAnswer ShowEndBoxWith(HWND owner, const TBoxMessage& message, bool offerUndo,
                            bool offerAllYears) {
    // Static, so each caption is built once and the pointers handed to the buttons stay valid for
    // every call.
    static const std::wstring ok = L"OK", open = WideFromUtf8("フォルダーを開く"),
                              details = WideFromUtf8("詳細"), undo = WideFromUtf8("元に戻す"),
                              allYears = WideFromUtf8(AllYearsCaption);
    // Buttons from left to right: all years, undo, open folder, details, then OK, which is always
    // there and is the default.
    std::vector<TASKDIALOG_BUTTON> buttons;
    if (offerAllYears) buttons.push_back({AllYearsButton, allYears.c_str()});
    if (offerUndo) buttons.push_back({UndoButton, undo.c_str()});
    if (!message.Folder.empty()) buttons.push_back({OpenFolderButton, open.c_str()});
    if (!message.Listing.empty()) buttons.push_back({DetailsButton, details.c_str()});
    buttons.push_back({IDOK, ok.c_str()});
    // Only BoxIcon::Error gets the error icon; any other value gets the information icon.
    PCWSTR icon = message.Icon == BoxIcon::Error ? TD_ERROR_ICON : TD_INFORMATION_ICON;
    while (true) {
        int pressed = ShowTaskDialog(owner, icon, WideFromCp932(message.Text),
                                     WideFromCp932(message.Details), buttons, IDOK);
        if (pressed == DetailsButton) {
            ShowListingWindow(owner, Cp932ToUtf8(message.Listing));
            continue;  // back to the box
        }
        // Opening the folder does not show the box again: after Explorer is asked to open it, the
        // box counts as closed.
        if (pressed == OpenFolderButton) OpenFolder(owner, message.Folder);
        if (pressed == UndoButton) return EndBoxAnswer::Undo;
        if (pressed == AllYearsButton) return EndBoxAnswer::AllYears;
        // OK, Esc, the close box and 「フォルダーを開く」 all give Close.
        return EndBoxAnswer::Close;
    }
}

}  // namespace

void ShowEndBox(HWND owner, const TBoxMessage& message) {
    ShowEndBoxWith(owner, message, false, false);
}

bool ShowEndBoxOfferingUndo(HWND owner, const TBoxMessage& message) {
    // Only Undo gives true; the all-years button is never offered here.
    return ShowEndBoxWith(owner, message, true, false) == EndBoxAnswer::Undo;
}

EndBoxAnswer ShowEndBoxOfferingAllYears(HWND owner, const TBoxMessage& message, bool undo) {
    // undo decides whether 「元に戻す」 is shown beside 「すべての年を変換」.
    return ShowEndBoxWith(owner, message, undo, true);
}

void ShowWarning(HWND owner, const std::string& text) {
    // An empty button list gives the single common OK button.
    ShowTaskDialog(owner, TD_WARNING_ICON, WideFromUtf8(text), {}, {}, IDOK);
}

namespace {

// The full path of a path that may be relative to the current folder.
std::wstring FullPath(const std::string& path) {
    std::wstring wide = WideFromUtf8(path);
    // A call with no buffer returns the length needed including the terminator; when it fails (0),
    // the path is given back as it came.
    DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return wide;
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    // The second call returns the length without the terminator, so the resize drops the trailing
    // null.
    full.resize(length);
    return full;
}

std::wstring FileNamePart(const std::wstring& path) {
    // Either separator counts: "a\\b/c.scd" gives "c.scd", and a path with none is its own file
    // name.
    size_t separator = path.find_last_of(L"\\/");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

void StartAt(IFileOpenDialog& dialog, const TDialogStart& start) {
    // With no folder the dialog keeps its own start place, and start.File is not used either.
    if (start.Folder.empty()) return;
    TComPtr<IShellItem> folder;
    // A folder the shell cannot parse, such as one that no longer exists, leaves the dialog at its
    // default folder without a message.
    if (SUCCEEDED(SHCreateItemFromParsingName(FullPath(start.Folder).c_str(), nullptr,
                                              IID_PPV_ARGS(folder.Out()))))
        dialog.SetFolder(folder.Get());
    // Only the file's name is filled in; its folder comes from SetFolder above.
    if (!start.File.empty()) dialog.SetFileName(FileNamePart(FullPath(start.File)).c_str());
}

// Shows the dialog and gives the path of what was chosen (UTF-8), or nothing when cancelled.
std::optional<std::string> ShownAndChosen(IFileOpenDialog& dialog, HWND owner) {
    // Show returns a failure HRESULT both when the user cancels and when it fails; either gives
    // nothing.
    if (dialog.Show(owner) != S_OK) return std::nullopt;
    TComPtr<IShellItem> chosen;
    if (FAILED(dialog.GetResult(chosen.Out()))) return std::nullopt;
    PWSTR path = nullptr;
    // SIGDN_FILESYSPATH needs a real file system item, which FOS_FORCEFILESYSTEM in both callers
    // asks for.
    if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path))) return std::nullopt;
    std::string utf8 = Utf8FromWide(path);
    // The shell allocates the name with CoTaskMemAlloc, so it is freed only after the copy to
    // UTF-8.
    CoTaskMemFree(path);
    return utf8;
}

}  // namespace

std::optional<std::string> ChooseScdFile(HWND owner, const TDialogStart& start) {
    TComPtr<IFileOpenDialog> dialog;
    // CoCreateInstance fails unless COM has been initialised on this thread; any failure gives
    // nothing, as a cancel does.
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(dialog.Out()))))
        return std::nullopt;
    // Static so the filter name's text outlives the dialog's use of it.
    static const std::wstring filterName = WideFromUtf8("scdファイル (*.scd)");
    COMDLG_FILTERSPEC filter{filterName.c_str(), L"*.scd"};
    dialog->SetFileTypes(1, &filter);
    dialog->SetTitle(WideFromUtf8("ソルベナ0.75のscdファイル").c_str());
    FILEOPENDIALOGOPTIONS options = 0;
    // The dialog's defaults are read first so that only these flags are added to them.
    dialog->GetOptions(&options);
    // The dialog must not change the current folder: the year folders are made below it.
    dialog->SetOptions(options | FOS_FORCEFILESYSTEM | FOS_FILEMUSTEXIST | FOS_NOCHANGEDIR);
    StartAt(*dialog.Get(), start);
    return ShownAndChosen(*dialog.Get(), owner);
}

std::optional<std::string> ChooseFolder(HWND owner, const std::string& start) {
    TComPtr<IFileOpenDialog> dialog;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(dialog.Out()))))
        return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST |
                       FOS_NOCHANGEDIR);
    // After the options: picking folders may give the dialog a title of its own.
    dialog->SetTitle(WideFromUtf8("日ファイルの保存先").c_str());
    // The folder dialog starts in start with no file name.
    StartAt(*dialog.Get(), TDialogStart{start, {}});
    return ShownAndChosen(*dialog.Get(), owner);
}

void OpenFolder(HWND owner, const std::string& folder) {
    std::wstring path = FullPath(folder);
    auto result = reinterpret_cast<INT_PTR>(
        ShellExecuteW(owner, L"explore", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // ShellExecuteW returns a value greater than 32 on success and an error code otherwise.
    if (result > 32) return;
    ShowWarning(owner, "フォルダー「" + Utf8FromWide(path) +
                           "」を開けませんでした。\nエクスプローラーで開いてください。");
}

}  // namespace win32
