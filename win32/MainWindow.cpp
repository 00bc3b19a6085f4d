// The converter's window on Windows.
#include "win32/MainWindow.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "presenter/YearField.h"
#include "win32/Dialogs.h"
#include "win32/Settings.h"

namespace win32 {

namespace {

// The window class registered in Create and named again in CreateWindowExW.
constexpr wchar_t ClassName[] = L"FromV075ToV08Window";
// Without WS_THICKFRAME or WS_MAXIMIZEBOX the user cannot resize the window; ApplyDpi passes Style
// when working out the frame, so the two must agree.
constexpr DWORD Style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;  // fixed size
// Also passed to AdjustWindowRectExForDpi, so the frame it computes matches the real window.
constexpr DWORD ExStyle = 0;
constexpr UINT ConvertDropped = WM_APP + 1;  // the drop is over: convert its file
constexpr UINT CloseNow = WM_APP + 2;        // the run has unwound: the window may go
constexpr int IconResource = 1;
// In the Thousandths shape the bar's range is 0..1000 and SetProgress sets its position; 250 fills
// a quarter.
constexpr int ProgressScale = 1000;
// The up/down control's own position stays in the middle: the field's text is the value.
constexpr int ArrowsMiddle = 5000;
// The one name both RememberedOutputFolder and RememberOutputFolder use, so what one writes the
// other reads back.
constexpr wchar_t OutputFolderSetting[] = L"OutputFolder";

// Every control is made with zero size; ApplyDpi gives each its font, place and size. The id
// travels in the HMENU argument, as Win32 does for child windows.
HWND MakeControl(HWND parent, DWORD exStyle, const wchar_t* type, const std::string& text,
                 DWORD style, int id) {
    return CreateWindowExW(exStyle, type, WideFromUtf8(text).c_str(), WS_CHILD | WS_VISIBLE | style,
                           0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

HWND MakeControl(HWND parent, const TControlPlace& place) {
    switch (place.Kind) {
        case ControlKind::Label:
        case ControlKind::Banner:
        case ControlKind::VersionLine:
            // SS_NOPREFIX keeps an & in a caption from being taken as an access key marker.
            return MakeControl(parent, 0, WC_STATICW, place.Text, SS_LEFT | SS_NOPREFIX, place.Id);
        case ControlKind::Icon:
            // The icon's entry has no control, so Controls holds null at its index.
            return nullptr;  // drawn by the window itself, at its DPI
        case ControlKind::Button:
            return MakeControl(parent, 0, WC_BUTTONW, place.Text,
                               WS_TABSTOP | BS_PUSHBUTTON | BS_NOTIFY, place.Id);
        case ControlKind::List:
            // Not LBS_NOSEL: the list draws its focus rectangle only when it may select, and a
            // keyboard user must see that the focus is on it.
            return MakeControl(parent, WS_EX_CLIENTEDGE, WC_LISTBOXW, place.Text,
                               WS_TABSTOP | LBS_NOINTEGRALHEIGHT, place.Id);
        case ControlKind::YearField:
            return MakeControl(parent, WS_EX_CLIENTEDGE, WC_EDITW, place.Text,
                               WS_TABSTOP | ES_AUTOHSCROLL, place.Id);
        case ControlKind::Progress:
            return MakeControl(parent, 0, PROGRESS_CLASSW, "", 0, place.Id);
        case ControlKind::FolderField:
            // A read-only edit still lets the folder's text be selected and copied, which a static
            // label would not.
            return MakeControl(parent, WS_EX_CLIENTEDGE, WC_EDITW, place.Text,
                               WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY, place.Id);
    }
    return nullptr;
}

bool IsLabel(ControlKind kind) {
    return kind == ControlKind::Label || kind == ControlKind::Banner ||
           kind == ControlKind::VersionLine;
}

// A label's text in its font: the system's font may be wider than the one the layout was
// designed with, and a label is never cut.
SIZE TextExtent(HWND control, HFONT font) {
    // One more character for the terminator; the string is then cut to the count GetWindowTextW
    // copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    HDC context = GetDC(control);
    // The font is measured in the control's own device context and the previous font is put back
    // before the context is released.
    HGDIOBJ previous = SelectObject(context, font);
    SIZE size{};
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(context, previous);
    ReleaseDC(control, context);
    return size;
}

}  // namespace

// A button-face brush made once; OnControlColour hands it back for every static control so their
// backgrounds match the window's class brush.
TMainWindow::TMainWindow() : Background(CreateSolidBrush(GetSysColor(COLOR_BTNFACE))) {}

TMainWindow::~TMainWindow() {
    // After WM_NCDESTROY Window is null and IsWindow gives false, so a window already gone is not
    // destroyed twice.
    if (IsWindow(Window)) DestroyWindow(Window);
}

bool TMainWindow::Create(int showCommand) {
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = Procedure;
    type.hInstance = GetModuleHandleW(nullptr);
    type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A system colour index plus one is the Win32 way to name a system colour as a class brush.
    type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    type.lpszClassName = ClassName;
    type.hIcon = LoadIconW(type.hInstance, MAKEINTRESOURCEW(IconResource));
    type.hIconSm = static_cast<HICON>(LoadImageW(type.hInstance, MAKEINTRESOURCEW(IconResource),
                                                 IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), 0));
    RegisterClassExW(&type);
    // this travels in the create parameters so Procedure can tie the handle to this object at
    // WM_NCCREATE; WM_CREATE builds the controls and sizes the window for its DPI before this
    // returns, so the frame read below already has its final size.
    Window = CreateWindowExW(ExStyle, ClassName, WindowCaption, Style, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, type.hInstance, this);
    if (Window == nullptr) return false;
    // Centred on the screen's work area.
    RECT frame{}, work{};
    GetWindowRect(Window, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTOPRIMARY), &monitor);
    work = monitor.rcWork;
    int width = frame.right - frame.left, height = frame.bottom - frame.top;
    // For example, a work area 1920 wide and a window 800 wide give a left edge of 560.
    SetWindowPos(Window, nullptr, work.left + (work.right - work.left - width) / 2,
                 work.top + (work.bottom - work.top - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Called once the controls exist (made in WM_CREATE) and before the window is first shown.
    Presenter.Opened();
    ShowWindow(Window, showCommand);
    UpdateWindow(Window);
    SetFocus(Control(IdButton1));
    return true;
}

// A linear search of Layout, whose indexes match Controls; null for an id Layout lacks, such as
// IdYearArrows, and for the icon.
HWND TMainWindow::Control(ControlId id) const {
    for (size_t i = 0; i < Layout.size(); ++i)
        if (Layout[i].Id == id) return Controls[i];
    return nullptr;
}

LRESULT CALLBACK TMainWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    try {
        // WM_NCCREATE is the earliest message that carries the create parameters; messages before
        // it find no object and get default handling.
        if (message == WM_NCCREATE) {
            auto* self =
                static_cast<TMainWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
            self->Window = window;
        }
        auto* self = reinterpret_cast<TMainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // After WM_NCDESTROY clears the user data, later messages also fall through to
        // DefWindowProcW.
        if (self != nullptr) return self->Handle(message, w, l);
    } catch (...) {
        // The presenter's handlers show their own failures (Guarded); nothing else may unwind
        // through the system's code.
    }
    // Reached too when Handle threw, so such a message still gets default handling.
    return DefWindowProcW(window, message, w, l);
}

LRESULT TMainWindow::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_CREATE:
            MakeControls();
            // Without this the window would get no WM_DROPFILES.
            DragAcceptFiles(Window, TRUE);
            return 0;
        case WM_COMMAND:
            // LOWORD is the control id, or IDCANCEL from the dialog manager on Esc; HIWORD is the
            // notification code.
            OnCommand(LOWORD(w), HIWORD(w));
            return 0;
        case WM_NOTIFY:
            return OnNotify(*reinterpret_cast<const NMHDR*>(l));
        case WM_DROPFILES:
            OnDropFiles(reinterpret_cast<HDROP>(w));
            return 0;
        case ConvertDropped:
            // std::exchange hands the file over and empties DroppedFile, which is what lets
            // OnDropFiles take the next drop.
            Presenter.FileDropped(std::exchange(DroppedFile, {}));
            return 0;
        case WM_HELP:
            Presenter.HelpPressed();
            // TRUE tells the system the help request was handled.
            return TRUE;
        case WM_CONTEXTMENU:
            OnContextMenu(l);
            return 0;
        case WM_CTLCOLORSTATIC:
            // Labels and the read-only folder field both send WM_CTLCOLORSTATIC, so both get the
            // button-face background.
            return OnControlColour(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l));
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_DPICHANGED: {
            const RECT& suggested = *reinterpret_cast<const RECT*>(l);
            // HIWORD(w) is the new DPI; ApplyDpi sets the size, and only the suggested top left
            // corner is taken here, keeping that size.
            ApplyDpi(HIWORD(w));
            SetWindowPos(Window, nullptr, suggested.left, suggested.top, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        case WM_CLOSE:
            // When the presenter refuses, the window stays; CloseWindow can close it later through
            // CloseNow.
            if (Presenter.CloseRequested()) DestroyWindow(Window);
            return 0;
        case CloseNow:
            // Unlike WM_CLOSE, this does not ask CloseRequested again.
            DestroyWindow(Window);
            return 0;
        case WM_DESTROY:
            // WM_QUIT ends RunMessageLoop, or LetEventsThrough when a run is pumping messages.
            PostQuitMessage(0);
            return 0;
        case WM_NCDESTROY:
            // Clearing the user data stops Procedure from reaching this object, and the null
            // Window keeps the destructor from destroying it again.
            SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
            Window = nullptr;
            break;
    }
    return DefWindowProcW(Window, message, w, l);
}

void TMainWindow::OnContextMenu(LPARAM where) {
    constexpr UINT IdUndo = 1;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return;
    // The undo item is greyed whenever the presenter says there is no run to undo.
    UINT flags = MF_STRING | (Presenter.CanUndoLastRun() ? MF_ENABLED : MF_GRAYED);
    AppendMenuW(menu, flags, IdUndo, WideFromUtf8(UndoMenuCaption).c_str());
    POINT at{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    if (at.x == -1 && at.y == -1) {  // from the keyboard: at the window's top left corner
        at = POINT{0, 0};
        ClientToScreen(Window, &at);
    }
    UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, Window, nullptr));
    DestroyMenu(menu);
    if (chosen == IdUndo) Presenter.UndoPressed();
}

void TMainWindow::RestoreFocus() {
    // The last focused control when it still exists, else the convert button; a disabled control
    // is left without focus.
    HWND control = LastFocus != nullptr && IsWindow(LastFocus) ? LastFocus : Control(IdButton1);
    if (control != nullptr && IsWindowEnabled(control)) SetFocus(control);
}

void TMainWindow::OnCommand(int id, int code) {
    // Buttons (BS_NOTIFY), edits and the list report getting focus here; RestoreFocus later
    // returns to the control remembered.
    if (code == BN_SETFOCUS || code == EN_SETFOCUS || code == LBN_SETFOCUS) {
        if (HWND control = GetDlgItem(Window, id)) LastFocus = control;
    }
    switch (id) {
        case IdButton1:
            if (code == BN_CLICKED) Presenter.ConvertPressed();
            break;
        case IdButton2:
            if (code == BN_CLICKED) Presenter.HelpPressed();
            break;
        case IdButton3:
            // Posted, so the close goes through WM_CLOSE and CloseRequested once this handler has
            // returned.
            if (code == BN_CLICKED) PostMessageW(Window, WM_CLOSE, 0, 0);
            break;
        case IdButton4:
            if (code == BN_CLICKED) Presenter.ChooseOutputFolderPressed();
            break;
        case IDCANCEL:
            // The dialog manager sends IDCANCEL for Esc; no notification code comes with it, so
            // none is checked.
            Presenter.StopPressed();
            break;  // Esc
        case IdCSpinEdit1:
            if (code == EN_KILLFOCUS) Presenter.YearFieldLeft();
            if (code == EN_CHANGE) Presenter.YearTyped();
            break;
    }
}

LRESULT TMainWindow::OnNotify(const NMHDR& header) {
    // UDN_DELTAPOS comes before the arrows move: iDelta is the step, and SteppedYear turns the
    // field's current text, the step and Presenter.LastYear() into the new text.
    if (header.idFrom == IdYearArrows && header.code == UDN_DELTAPOS) {
        const auto& arrows = reinterpret_cast<const NMUPDOWN&>(header);
        SetWindowTextUtf8(Control(IdCSpinEdit1),
                          SteppedYear(YearText(), arrows.iDelta, Presenter.LastYear()));
        return TRUE;  // the arrows' own position stays where it is
    }
    return 0;
}

void TMainWindow::OnDropFiles(HDROP drop) {
    std::vector<std::string> files;
    // The index 0xFFFFFFFF asks for the number of files dropped.
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The size query excludes the terminator, hence the extra character, and the string is cut
        // to the count copied.
        std::wstring name(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
        name.resize(DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
        files.push_back(Utf8FromWide(name));
    }
    // DragFinish releases the drop's memory, so drop is not used after this.
    DragFinish(drop);
    // A drop is ignored when the presenter refuses its files or when an earlier drop is still
    // waiting for ConvertDropped; only the first file is kept.
    if (!Presenter.AcceptsDrop(files) || !DroppedFile.empty()) return;
    // The run starts once the drop is over, so that the program the file came from is not
    // kept waiting for the whole run.
    DroppedFile = files.front();
    PostMessageW(Window, ConvertDropped, 0, 0);
}

LRESULT TMainWindow::OnControlColour(HDC context, HWND control) {
    SetBkColor(context, GetSysColor(COLOR_BTNFACE));
    // The banner is red and the version line blue; every other label keeps the default text
    // colour.
    if (control == Control(IdLabel1)) SetTextColor(context, RGB(255, 0, 0));
    if (control == Control(IdLabel4)) SetTextColor(context, RGB(0, 0, 255));
    // The returned brush paints the part of the control behind its text.
    return reinterpret_cast<LRESULT>(Background.Get());
}

void TMainWindow::OnPaint() {
    PAINTSTRUCT paint;
    HDC context = BeginPaint(Window, &paint);
    for (const TControlPlace& place : Layout) {
        // Skipped when loading the icon at this DPI failed.
        if (place.Kind != ControlKind::Icon || Icon.Get() == nullptr) continue;
        DrawIconEx(context, Scaled(place.Left, Dpi), Scaled(place.Top, Dpi), Icon.Get(),
                   Scaled(place.Width, Dpi), Scaled(place.Height, Dpi), 0, nullptr, DI_NORMAL);
    }
    EndPaint(Window, &paint);
}

void TMainWindow::MakeControls() {
    // One tooltip window serves every control's tip.
    Tips = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Window, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    for (size_t i = 0; i < Layout.size(); ++i) {
        Controls[i] = MakeControl(Window, Layout[i]);
        // The icon's entry has no control, so it gets no tip.
        if (Controls[i] != nullptr && Layout[i].Tip != nullptr) AddTip(Controls[i], Layout[i].Tip);
        if (Layout[i].Kind == ControlKind::YearField) {
            // The up/down control is made right after its field; ApplyDpi places it at the field's
            // right end.
            YearArrows = CreateWindowExW(
                0, UPDOWN_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | UDS_HOTTRACK, 0,
                0, 0, 0, Window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(IdYearArrows)),
                GetModuleHandleW(nullptr), nullptr);
            SendMessageW(YearArrows, UDM_SETRANGE32, 0, 2 * ArrowsMiddle);
            SendMessageW(YearArrows, UDM_SETPOS32, 0, ArrowsMiddle);
            // Without UDS_SETBUDDYINT the arrows never write a number into the field; OnNotify
            // sets its text instead.
            SendMessageW(YearArrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(Controls[i]), 0);
        }
    }
    SetProgressShape(ProgressShape::Empty);
    // Only now that every control exists can ApplyDpi set the fonts, places and window size.
    ApplyDpi(GetDpiForWindow(Window));
}

void TMainWindow::AddTip(HWND control, const char* tip) {
    std::wstring text = WideFromUtf8(tip);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // TTF_IDISHWND makes uId the control's handle, and TTF_SUBCLASS lets the tooltip watch that
    // control's mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Window;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = text.data();
    SendMessageW(Tips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TMainWindow::ApplyDpi(UINT dpi) {
    Dpi = dpi;
    // Fonts are made anew for each DPI; each control is then given the one its kind needs.
    BodyFont = JapaneseUiFont(BodyFontHeight, dpi);
    BannerFont = JapaneseUiFont(BannerFontHeight, dpi, true, true);
    VersionFont = JapaneseSerifFont(VersionFontHeight, dpi, true);
    for (size_t i = 0; i < Layout.size(); ++i) {
        const TControlPlace& place = Layout[i];
        HWND control = Controls[i];
        if (control == nullptr) continue;
        HFONT font = place.Kind == ControlKind::Banner        ? BannerFont.Get()
                     : place.Kind == ControlKind::VersionLine ? VersionFont.Get()
                                                              : BodyFont.Get();
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        int left = Scaled(place.Left, dpi), top = Scaled(place.Top, dpi);
        int width = Scaled(place.Width, dpi), height = Scaled(place.Height, dpi);
        // A label grows to fit its text, two scaled pixels wider than the text, and never shrinks
        // below its layout size.
        if (IsLabel(place.Kind)) {
            SIZE text = TextExtent(control, font);
            width = std::max<int>(width, text.cx + Scaled(2, dpi));
            height = std::max<int>(height, text.cy);
        }
        if (place.Kind == ControlKind::YearField) {
            // The arrows take the right end of the field's place.
            int arrows = GetSystemMetricsForDpi(SM_CXVSCROLL, dpi);
            MoveWindow(control, left, top, width - arrows, height, TRUE);
            MoveWindow(YearArrows, left + width - arrows, top, arrows, height, TRUE);
        } else {
            MoveWindow(control, left, top, width, height, TRUE);
        }
    }
    for (const TControlPlace& place : Layout) {
        if (place.Kind != ControlKind::Icon) continue;
        // The icon is loaded at its scaled size so OnPaint draws it without stretching a different
        // size.
        Icon.Reset(static_cast<HICON>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IconResource), IMAGE_ICON,
                       Scaled(place.Width, dpi), Scaled(place.Height, dpi), 0)));
    }
    // The design client size scaled to this DPI; AdjustWindowRectExForDpi adds the caption and
    // borders at the same DPI (FALSE: no menu).
    RECT frame{0, 0, Scaled(DesignWidth, dpi), Scaled(DesignHeight, dpi)};
    AdjustWindowRectExForDpi(&frame, Style, FALSE, ExStyle, dpi);
    SetWindowPos(Window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Repaints the background and the icon, which the window draws itself.
    InvalidateRect(Window, nullptr, TRUE);
}

bool TMainWindow::PreTranslate(const MSG& message) {
    // Only key presses for this window or its children are looked at; every other message goes on
    // as usual.
    if (message.message != WM_KEYDOWN || (message.hwnd != Window && !IsChild(Window, message.hwnd)))
        return false;
    if (message.wParam == VK_F1) {
        Presenter.HelpPressed();
        return true;
    }
    // Enter presses the button that has the focus, as Space does (the dialog manager would
    // send IDOK instead).
    if (message.wParam == VK_RETURN) {
        // Only the four push buttons take Enter; elsewhere it goes on to IsDialogMessageW.
        for (ControlId id : {IdButton1, IdButton2, IdButton3, IdButton4}) {
            if (message.hwnd == Control(id)) {
                SendMessageW(message.hwnd, BM_CLICK, 0, 0);
                return true;
            }
        }
    }
    return false;
}

void TMainWindow::HandleMessage(MSG& message) {
    // Own keys first, then the dialog manager (Tab, Esc as IDCANCEL), then normal dispatch.
    if (PreTranslate(message)) return;
    // Window is null once destroyed, and IsDialogMessageW is then skipped.
    if (Window != nullptr && IsDialogMessageW(Window, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int TMainWindow::RunMessageLoop() {
    MSG message{};
    // QuitSeen is set when LetEventsThrough already took WM_QUIT off the queue, which GetMessageW
    // would then never see.
    while (!QuitSeen) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW gives 0 on WM_QUIT and -1 on failure; both end the loop.
        if (got <= 0) break;
        HandleMessage(message);
    }
    return 0;
}

std::string TMainWindow::YearText() {
    return WindowTextUtf8(Control(IdCSpinEdit1));
}

void TMainWindow::SetYearText(const std::string& text) {
    SetWindowTextUtf8(Control(IdCSpinEdit1), text);
}

void TMainWindow::ShowYearProblem(const std::string& text) {
    // The edit control's own balloon (common controls 6), pointing at the field.
    std::wstring tip = WideFromUtf8(text);
    std::wstring title = WideFromUtf8("変換したい年");
    EDITBALLOONTIP balloon{};
    balloon.cbStruct = sizeof(balloon);
    balloon.pszTitle = title.c_str();
    balloon.pszText = tip.c_str();
    balloon.ttiIcon = TTI_WARNING;
    // EM_SHOWBALLOONTIP needs common controls 6.
    SendMessageW(Control(IdCSpinEdit1), EM_SHOWBALLOONTIP, 0, reinterpret_cast<LPARAM>(&balloon));
}

std::optional<std::string> TMainWindow::ChooseFile(const TDialogStart& start) {
    return ChooseScdFile(Window, start);
}

void TMainWindow::ShowStatus(const std::string& text) {
    HWND list = Control(IdListBox1);
    // Empty text clears the list.
    if (text.empty()) {
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
        return;
    }
    std::wstring wide = WideFromUtf8(text);
    // Whether the list held one line or some other number, it ends with exactly the new line.
    if (SendMessageW(list, LB_GETCOUNT, 0, 0) == 1)
        SendMessageW(list, LB_DELETESTRING, 0, 0);
    else
        SendMessageW(list, LB_RESETCONTENT, 0, 0);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void TMainWindow::SetProgressShape(ProgressShape shape) {
    HWND bar = Control(IdProgressBar1);
    LONG_PTR style = GetWindowLongPtrW(bar, GWL_STYLE);
    if (shape == ProgressShape::Busy) {
        SetWindowLongPtrW(bar, GWL_STYLE, style | PBS_MARQUEE);
        // The marquee style must be set before the animation starts; it moves every 30 ms.
        SendMessageW(bar, PBM_SETMARQUEE, TRUE, 30);
        return;
    }
    // The animation is stopped before the marquee style is taken away.
    SendMessageW(bar, PBM_SETMARQUEE, FALSE, 0);
    SetWindowLongPtrW(bar, GWL_STYLE, style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
    // Nothing to show yet: an empty bar of 0..1.
    SendMessageW(bar, PBM_SETRANGE32, 0, shape == ProgressShape::Thousandths ? ProgressScale : 1);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
}

void TMainWindow::SetProgress(int thousandths) {
    // In the Thousandths shape, 0..ProgressScale; for example 500 shows the bar half full.
    SendMessageW(Control(IdProgressBar1), PBM_SETPOS, static_cast<WPARAM>(thousandths), 0);
}

void TMainWindow::SetConvertButton(const char* caption, const char* tip) {
    HWND button = Control(IdButton1);
    SetWindowTextUtf8(button, caption);
    std::wstring text = WideFromUtf8(tip);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = Window;
    tool.uId = reinterpret_cast<UINT_PTR>(button);
    tool.lpszText = text.data();
    // The tooltip finds the tool by hwnd and uId, which match the ones AddTip gave for this
    // button.
    SendMessageW(Tips, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool TMainWindow::Ask(const TQuestion& question) {
    // Each dialog below gets Window as its owner, so it is modal to the window and centred on it.
    return AskQuestion(Window, question);
}

QuestionAnswer TMainWindow::AskOfThree(const TQuestion& question) {
    return AskThreeWay(Window, question);
}

bool TMainWindow::ShowEndBoxOfferingUndo(const TBoxMessage& message) {
    return win32::ShowEndBoxOfferingUndo(Window, message);
}

EndBoxAnswer TMainWindow::ShowEndBoxOfferingAllYears(const TBoxMessage& message, bool undo) {
    return win32::ShowEndBoxOfferingAllYears(Window, message, undo);
}

void TMainWindow::ShowEndBox(const TBoxMessage& message) {
    win32::ShowEndBox(Window, message);
}

void TMainWindow::LetEventsThrough() {
    MSG message;
    // Handles only what is already queued and returns without waiting; a WM_QUIT taken here is
    // kept in QuitSeen so RunMessageLoop stops too.
    while (!QuitSeen && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            QuitSeen = true;
            break;
        }
        HandleMessage(message);
    }
}

void TMainWindow::ShowOutputFolder(const std::string& folder) {
    SetWindowTextUtf8(Control(IdEdit1), folder);
}

std::optional<std::string> TMainWindow::ChooseFolder(const std::string& start) {
    return win32::ChooseFolder(Window, start);
}

std::string TMainWindow::RememberedOutputFolder() {
    return RememberedText(OutputFolderSetting);
}

void TMainWindow::RememberOutputFolder(const std::string& folder) {
    RememberText(OutputFolderSetting, folder);
}

// CloseNow, once handled, destroys the window without asking CloseRequested again.
void TMainWindow::CloseWindow() {
    // Posted: the presenter's handler that asks this is still on the stack.
    PostMessageW(Window, CloseNow, 0, 0);
}

}  // namespace win32
