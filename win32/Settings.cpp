// The window's settings in the registry.
#include "win32/Settings.h"

#include "win32/Win32Support.h"

namespace win32 {

namespace {

// Values sit under this subkey of HKEY_CURRENT_USER; RegSetKeyValueW creates the key on the first
// write.
constexpr wchar_t SettingsKey[] = L"Software\\fromv075tov08";

}  // namespace

std::string RememberedText(const wchar_t* name) {
    DWORD bytes = 0;
    // The first call only asks for the size in bytes, terminator included; a missing value, one of
    // another type, or one shorter than a wide character gives empty text.
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsKey, name, RRF_RT_REG_SZ, nullptr, nullptr,
                     &bytes) != ERROR_SUCCESS ||
        bytes < sizeof(wchar_t))
        return {};
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(HKEY_CURRENT_USER, SettingsKey, name, RRF_RT_REG_SZ, nullptr, text.data(),
                     &bytes) != ERROR_SUCCESS)
        return {};
    // The second call reports the bytes it actually copied, and trailing terminators are stripped.
    text.resize(bytes / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    return Utf8FromWide(text);
}

void RememberText(const wchar_t* name, const std::string& utf8) {
    std::wstring text = WideFromUtf8(utf8);
    // The size counts the terminating null, as REG_SZ expects; the result is ignored.
    RegSetKeyValueW(HKEY_CURRENT_USER, SettingsKey, name, REG_SZ, text.c_str(),
                    static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace win32
