// The help and listing windows.
#include "win32/TextWindow.h"

#include <algorithm>
#include <memory>

namespace win32 {

namespace {

constexpr wchar_t ClassName[] = L"FromV075ToV08Text";
// Child-control ids; WM_COMMAND carries them in its low word.
enum : int { IdTopics = 1, IdText, IdOk };

// Design sizes (120 pixels per inch).
constexpr int HelpWidth = 900, HelpHeight = 600;
constexpr int ListingWidth = 700, ListingHeight = 400;
constexpr int Margin = 10, ButtonWidth = 90, ButtonHeight = 28;

// One text window: the help when it has topics, else a listing with an OK button.
class TTextWindow {
  public:
    TTextWindow(std::vector<THelpTopic> topics, std::string text)
        : Topics(std::move(topics)), Text(std::move(text)) {}

    HWND Create(HWND owner, const std::wstring& title) {
        RegisterClass();
        // Without an owner the design sizes are scaled for 96 DPI. At 144 DPI the 900 × 600 help
        // client becomes 1080 × 720 before the frame is added.
        UINT dpi = owner != nullptr ? GetDpiForWindow(owner) : 96;
        bool help = !Topics.empty();
        RECT frame{0, 0, Scaled(help ? HelpWidth : ListingWidth, dpi),
                   Scaled(help ? HelpHeight : ListingHeight, dpi)};
        // Grows the client rectangle to the outer size, frame and caption included, at that DPI.
        AdjustWindowRectExForDpi(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0, dpi);
        RECT place{};
        if (owner != nullptr) GetWindowRect(owner, &place);
        int width = frame.right - frame.left, height = frame.bottom - frame.top;
        // Centres on the owner, for example an owner spanning 100 to 700 and a width of 400 give
        // left = (100 + 700 − 400) / 2 = 200. With no owner, place stays all zero, so negative
        // results are clamped to 0 below.
        int left = (place.left + place.right - width) / 2,
            top = (place.top + place.bottom - height) / 2;
        // this goes in as the creation parameter so Procedure can attach the object during
        // WM_NCCREATE.
        return CreateWindowExW(0, ClassName, title.c_str(), WS_OVERLAPPEDWINDOW, std::max(0, left),
                               std::max(0, top), width, height, owner, nullptr,
                               GetModuleHandleW(nullptr), this);
    }

  private:
    static void RegisterClass() {
        // The static's initialiser runs once per process, so only the first window registers the
        // class; a failed registration is not retried.
        static const bool registered = [] {
            WNDCLASSEXW type{};
            type.cbSize = sizeof type;
            type.lpfnWndProc = Procedure;
            type.hInstance = GetModuleHandleW(nullptr);
            type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            // COLOR_BTNFACE + 1 is the system's way of giving a system colour as the class brush.
            type.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
            type.lpszClassName = ClassName;
            type.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
            return RegisterClassExW(&type) != 0;
        }();
        (void)registered;
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        try {
            // WM_NCCREATE brings the creation parameters, so the pointer is stored here and every
            // later message, WM_CREATE included, reaches Handle. Anything earlier finds user data
            // 0 and goes to DefWindowProcW.
            if (message == WM_NCCREATE) {
                auto* self =
                    static_cast<TTextWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
                SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
                self->Window = window;
            }
            auto* self = reinterpret_cast<TTextWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
            if (self != nullptr) return self->Handle(message, w, l);
        } catch (...) {
            // A window procedure lets no exception through; the window stays as it was.
        }
        return DefWindowProcW(window, message, w, l);
    }

    LRESULT Handle(UINT message, WPARAM w, LPARAM l) {
        switch (message) {
            case WM_CREATE:
                MakeControls();
                return 0;
            case WM_SIZE:
                Arrange();
                return 0;
            case WM_DPICHANGED: {
                // l points at the rectangle the system suggests for the new DPI. The fonts are
                // remade first, then the move brings WM_SIZE, which arranges the controls again.
                const RECT* suggested = reinterpret_cast<const RECT*>(l);
                SetFonts();
                SetWindowPos(Window, nullptr, suggested->left, suggested->top,
                             suggested->right - suggested->left, suggested->bottom - suggested->top,
                             SWP_NOZORDER | SWP_NOACTIVATE);
                return 0;
            }
            case WM_COMMAND:
                // LBN_SELCHANGE comes only because the list has LBS_NOTIFY.
                if (LOWORD(w) == IdTopics && HIWORD(w) == LBN_SELCHANGE) ShowTopic();
                if (LOWORD(w) == IdOk || LOWORD(w) == IDCANCEL) DestroyWindow(Window);
                return 0;
            // WM_NCDESTROY is the window's last message. Clearing the user data first keeps any
            // message after it from reaching the freed object.
            case WM_NCDESTROY: {
                SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
                delete this;  // made by new for each window
                return 0;
            }
        }
        return DefWindowProcW(Window, message, w, l);
    }

    void MakeControls() {
        HINSTANCE instance = GetModuleHandleW(nullptr);
        // A help window gets the topic list and a listing the OK button. Every control starts at
        // zero size until Arrange places it.
        if (!Topics.empty()) {
            TopicList = CreateWindowExW(
                WS_EX_CLIENTEDGE, WC_LISTBOXW, L"",
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
                0, 0, 0, 0, Window, reinterpret_cast<HMENU>(IdTopics), instance, nullptr);
            // The temporary from WideFromUtf8 lives to the end of the full expression, so its
            // pointer stays valid while LB_ADDSTRING copies it.
            for (const THelpTopic& topic : Topics)
                SendMessageW(TopicList, LB_ADDSTRING, 0,
                             reinterpret_cast<LPARAM>(WideFromUtf8(topic.Title).c_str()));
        } else {
            OkButton = CreateWindowExW(
                0, WC_BUTTONW, L"OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0,
                0, 0, Window, reinterpret_cast<HMENU>(IdOk), instance, nullptr);
        }
        TextBox =
            CreateWindowExW(WS_EX_CLIENTEDGE, WC_EDITW, L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE |
                                ES_READONLY | ES_AUTOVSCROLL,
                            0, 0, 0, 0, Window, reinterpret_cast<HMENU>(IdText), instance, nullptr);
        SetFonts();
        if (Topics.empty()) {
            SetText(Text);
        } else {
            // Choosing the first topic by message sends no LBN_SELCHANGE, so ShowTopic is called
            // directly.
            SendMessageW(TopicList, LB_SETCURSEL, 0, 0);
            ShowTopic();
        }
        Arrange();
    }

    void SetFonts() {
        UINT dpi = GetDpiForWindow(Window);
        // 18 design pixels at the window's current DPI; the assignment deletes the previous font.
        Font = JapaneseUiFont(18, dpi);
        // Null controls are skipped, since a help window has no OkButton and a listing has no
        // TopicList.
        for (HWND control : {TopicList, TextBox, OkButton})
            if (control != nullptr)
                SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(Font.Get()), TRUE);
        Arrange();
    }

    // The topic list as wide as its longest title, the text beside it.
    int TopicListWidth() const {
        // Measures with the window's font selected into the list's DC, then puts the previous font
        // back before releasing it.
        HDC context = GetDC(TopicList);
        HGDIOBJ previous = SelectObject(context, Font.Get());
        int widest = 0;
        for (const THelpTopic& topic : Topics) {
            std::wstring title = WideFromUtf8(topic.Title);
            SIZE size{};
            GetTextExtentPoint32W(context, title.c_str(), static_cast<int>(title.size()), &size);
            widest = std::max<int>(widest, size.cx);
        }
        SelectObject(context, previous);
        ReleaseDC(TopicList, context);
        // Adds the vertical scroll bar's width at the window's DPI, plus 16 pixels of padding that
        // are not scaled.
        return widest + GetSystemMetricsForDpi(SM_CXVSCROLL, GetDpiForWindow(Window)) + 16;
    }

    void Arrange() {
        // Nothing is placed until MakeControls has made the text box.
        if (TextBox == nullptr) return;
        UINT dpi = GetDpiForWindow(Window);
        RECT client{};
        GetClientRect(Window, &client);
        int margin = Scaled(Margin, dpi);
        // With a 900-wide client at 120 DPI: margin 10 and width 880. A list 200 wide puts the
        // text at x = 220, 670 wide, ending at 890 and leaving the right margin.
        int width = client.right - 2 * margin, height = client.bottom - 2 * margin;
        if (TopicList != nullptr) {
            int listWidth = TopicListWidth();
            MoveWindow(TopicList, margin, margin, listWidth, height, TRUE);
            MoveWindow(TextBox, 2 * margin + listWidth, margin, width - listWidth - margin, height,
                       TRUE);
        } else {
            int buttonWidth = Scaled(ButtonWidth, dpi), buttonHeight = Scaled(ButtonHeight, dpi);
            // In a listing the text box ends one margin above the button, which sits in the
            // bottom-right corner.
            MoveWindow(TextBox, margin, margin, width, height - buttonHeight - margin, TRUE);
            MoveWindow(OkButton, client.right - margin - buttonWidth,
                       client.bottom - margin - buttonHeight, buttonWidth, buttonHeight, TRUE);
        }
    }

    void ShowTopic() {
        // LB_ERR (−1) when nothing is selected fails the check, and the text stays as it was.
        auto index = SendMessageW(TopicList, LB_GETCURSEL, 0, 0);
        if (index >= 0 && static_cast<size_t>(index) < Topics.size())
            SetText(Topics[static_cast<size_t>(index)].Text);
    }

    // The edit control breaks lines at CR LF only.
    void SetText(const std::string& utf8) {
        std::wstring text;
        for (wchar_t c : WideFromUtf8(utf8)) {
            // Each LF becomes CR LF, so a CR LF already in the text turns into CR CR LF.
            if (c == L'\n') text += L'\r';
            text += c;
        }
        SetWindowTextW(TextBox, text.c_str());
    }

    // Text is used only by a listing; a non-empty Topics marks a help window.
    std::vector<THelpTopic> Topics;
    std::string Text;
    HWND Window = nullptr;
    HWND TopicList = nullptr;
    HWND TextBox = nullptr;
    HWND OkButton = nullptr;
    TFont Font;
};

// The help window's handle is kept across calls. It goes stale once that window is destroyed, so
// callers test it with IsWindow rather than against null.
HWND& OpenHelp() {
    static HWND window = nullptr;
    return window;
}

}  // namespace

void ShowHelpWindow(HWND owner, std::vector<THelpTopic> topics) {
    if (IsWindow(OpenHelp())) {
        SetForegroundWindow(OpenHelp());
        return;
    }
    // Once the window exists, Handle deletes this object on WM_NCDESTROY.
    auto* help = new TTextWindow(std::move(topics), {});
    // The help is not modal: this returns at once, and the caller's message loop serves the
    // window.
    OpenHelp() = help->Create(owner, std::wstring(WindowCaption) + WideFromUtf8(" ヘルプ"));
    if (OpenHelp() == nullptr) {
        delete help;
        return;
    }
    ShowWindow(OpenHelp(), SW_SHOWNORMAL);
}

void ShowListingWindow(HWND owner, const std::string& listing) {
    auto* window = new TTextWindow({},
                                   "変換を止める行と、変換しなかった行の一覧です。行番号の行を直し"
                                   "て、もう一度変換してください。\n\n" +
                                       listing);
    HWND shown = window->Create(owner, WindowCaption);
    if (shown == nullptr) {
        delete window;
        return;
    }
    // Modal: the owner waits until the list is closed.
    EnableWindow(owner, FALSE);
    ShowWindow(shown, SW_SHOWNORMAL);
    MSG message;
    // A nested loop serves every window of the thread until the listing is destroyed. It also
    // stops on WM_QUIT (GetMessageW returns 0), which it takes and does not post again, or on an
    // error (−1).
    while (IsWindow(shown) && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // IsDialogMessageW gives the listing Tab between its controls, Enter on the default OK
        // button, and Esc as IDCANCEL.
        if (!IsDialogMessageW(shown, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    // Reached however the loop ended, so the owner is never left disabled.
    EnableWindow(owner, TRUE);
    SetActiveWindow(owner);
}

}  // namespace win32
