// The Win32 window's shared helpers.
#include "win32/Win32Support.h"

#include <array>
#include <vector>

#include "platform/Cp932.h"

namespace win32 {

std::wstring WideFromCp932(const std::string& cp932) {
    return WideFromUtf8(Cp932ToUtf8(cp932));
}

std::string WindowTextUtf8(HWND window) {
    // The buffer holds length characters plus the terminator. Only the count actually copied (0 on
    // failure) goes into the string, so no buffer zeros come along.
    int length = GetWindowTextLengthW(window);
    std::vector<wchar_t> text(static_cast<size_t>(length) + 1);
    int copied = GetWindowTextW(window, text.data(), length + 1);
    return Utf8FromWide(std::wstring_view(text.data(), static_cast<size_t>(copied)));
}

void SetWindowTextUtf8(HWND window, const std::string& utf8) {
    SetWindowTextW(window, WideFromUtf8(utf8).c_str());
}

namespace {

// Any match sets the flag, and returning 0 stops the enumeration after the first one.
int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FontInstalled(const wchar_t* face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    // lstrcpynW cuts the name to LF_FACESIZE − 1 characters and always ends it with a null.
    lstrcpynW(wanted.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    // With a face name and DEFAULT_CHARSET, the callback runs only for fonts of that family, in
    // any character set.
    EnumFontFamiliesExW(screen, &wanted, NoteFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

template <size_t N>
TFont FirstInstalled(const std::array<const wchar_t*, N>& faces, BYTE family, int designHeight,
                     UINT dpi, bool bold, bool italic) {
    LOGFONTW font{};
    // A negative height asks for the character height rather than the cell height. For 18 design
    // pixels at 144 DPI, MulDiv(18, 144, 120) rounds 21.6 to 22, giving −22.
    font.lfHeight = -Scaled(designHeight, dpi);
    font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    font.lfItalic = italic ? TRUE : FALSE;
    font.lfQuality = CLEARTYPE_QUALITY;
    font.lfPitchAndFamily = family;
    // Without any of the faces, the system picks a font that has the Japanese characters.
    font.lfCharSet = SHIFTJIS_CHARSET;
    for (const wchar_t* face : faces) {
        if (FontInstalled(face)) {
            lstrcpynW(font.lfFaceName, face, LF_FACESIZE);
            // A named face is requested with any character set, so the face decides the match.
            font.lfCharSet = DEFAULT_CHARSET;
            break;
        }
    }
    // A failed CreateFontIndirectW returns null, which leaves the TFont empty.
    return TFont(CreateFontIndirectW(&font));
}

}  // namespace

TFont JapaneseUiFont(int designHeight, UINT dpi, bool bold, bool italic) {
    static const std::array<const wchar_t*, 3> faces{L"Yu Gothic UI", L"Meiryo UI",
                                                     L"MS UI Gothic"};
    return FirstInstalled(faces, VARIABLE_PITCH | FF_SWISS, designHeight, dpi, bold, italic);
}

TFont JapaneseSerifFont(int designHeight, UINT dpi, bool italic) {
    static const std::array<const wchar_t*, 3> faces{L"Yu Mincho", L"MS Mincho", L"MS PMincho"};
    return FirstInstalled(faces, VARIABLE_PITCH | FF_ROMAN, designHeight, dpi, false, italic);
}

}  // namespace win32
