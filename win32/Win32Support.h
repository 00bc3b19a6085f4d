// What the Win32 window's files share: the system's headers (through platform/windows, which
// keeps them from renaming the program's own names), owners for fonts, brushes and COM
// interfaces, text conversions, and the layout's scaling by the window's DPI.
// Tested through the window under Wine (tests/win32_window_test.sh).
#pragma once

#include "platform/windows/WindowsSupport.h"
// After windows.h:
#include <commctrl.h>
#include <objbase.h>
#include <shellapi.h>

#include <string>
#include <string_view>
#include <utility>

namespace win32 {

using windows::Utf8FromWide;
using windows::WideFromUtf8;

// CP932 text (the conversion's) as the system's wide text.
std::wstring WideFromCp932(const std::string& cp932);

// The layout is designed at 120 pixels per inch, as the Qt window is; the system reports the
// window's DPI (96 at 100 %, 192 at 200 %).
inline constexpr int DesignDpi = 120;
inline int Scaled(int designPixels, UINT dpi) {
    return MulDiv(designPixels, static_cast<int>(dpi), DesignDpi);
}

// Deletes a GDI object (a font, a brush) when it goes.
template <typename Handle>
class TGdiObject {
  public:
    explicit TGdiObject(Handle handle = nullptr) : Value(handle) {}
    ~TGdiObject() { Reset(); }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    TGdiObject(TGdiObject&& other) noexcept : Value(std::exchange(other.Value, nullptr)) {}
    TGdiObject& operator=(TGdiObject&& other) noexcept {
        if (this != &other) {
            Reset();
            Value = std::exchange(other.Value, nullptr);
        }
        return *this;
    }
    Handle Get() const { return Value; }
    void Reset(Handle handle = nullptr) {
        if (Value != nullptr) DeleteObject(Value);
        Value = handle;
    }

  private:
    Handle Value;
};
using TFont = TGdiObject<HFONT>;
using TBrush = TGdiObject<HBRUSH>;

// Destroys an icon when it goes.
class TIcon {
  public:
    explicit TIcon(HICON icon = nullptr) : Value(icon) {}
    ~TIcon() { Reset(); }
    TIcon(const TIcon&) = delete;
    TIcon& operator=(const TIcon&) = delete;
    HICON Get() const { return Value; }
    void Reset(HICON icon = nullptr) {
        if (Value != nullptr) DestroyIcon(Value);
        Value = icon;
    }

  private:
    HICON Value;
};

// Owns one reference to a COM interface.
template <typename Interface>
class TComPtr {
  public:
    TComPtr() = default;
    ~TComPtr() { Reset(); }
    TComPtr(const TComPtr&) = delete;
    TComPtr& operator=(const TComPtr&) = delete;
    Interface* operator->() const { return Value; }
    Interface* Get() const { return Value; }
    explicit operator bool() const { return Value != nullptr; }
    // For the calls that hand out a new reference.
    Interface** Out() {
        Reset();
        return &Value;
    }
    void Reset() {
        if (Value != nullptr) std::exchange(Value, nullptr)->Release();
    }

  private:
    Interface* Value = nullptr;
};

// COM on this thread (the file dialog) for the life of the object.
class TComApartment {
  public:
    TComApartment()
        : Initialised(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~TComApartment() {
        if (Initialised) CoUninitialize();
    }
    TComApartment(const TComApartment&) = delete;
    TComApartment& operator=(const TComApartment&) = delete;

  private:
    bool Initialised;
};

// A window's text as UTF-8, and set from UTF-8.
std::string WindowTextUtf8(HWND window);
void SetWindowTextUtf8(HWND window, const std::string& utf8);

// The Japanese user-interface font at a design pixel height for the DPI: Yu Gothic UI, else
// Meiryo UI, else MS UI Gothic, else whatever the system has for Japanese text.
TFont JapaneseUiFont(int designHeight, UINT dpi, bool bold = false, bool italic = false);
// The same for the serif face of the version line (Yu Mincho, MS Mincho, ...).
TFont JapaneseSerifFont(int designHeight, UINT dpi, bool italic = false);

// The window caption, also the title of every box: "FromV0.75ToV0.8".
inline constexpr wchar_t WindowCaption[] = L"FromV0.75ToV0.8";

}  // namespace win32
