// The system's error texts on Windows. The errno values come from the system's own errors
// (WindowsSupport.h); the common ones are said in the words the same tools use on Linux, in
// English or Japanese as InitTranslation chose, so that a message reads the same on both
// systems. A file another program holds open (a sharing violation) is said as such, and so is a
// name Windows does not allow (the day folder refuses such names itself). Any other
// error of the system is described by the system itself (FormatMessageW). Tested by
// conversion_run_test (ErrorReasonsTest) under Wine.
#include "platform/SystemErrors.h"

#include <cerrno>
#include <string>

#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "platform/windows/WindowsSupport.h"

namespace {

struct ErrorText {
    int Code;
    const char* English;
    const char* Japanese;
};

constexpr ErrorText Texts[] = {
    {EPERM, "Operation not permitted", "許可されていない操作です"},
    {ENOENT, "No such file or directory", "そのようなファイルやディレクトリはありません"},
    {EIO, "Input/output error", "入力/出力エラーです"},
    {EBADF, "Bad file descriptor", "不正なファイル記述子です"},
    {ENOMEM, "Cannot allocate memory", "メモリを確保できません"},
    {EACCES, "Permission denied", "許可がありません"},
    {EBUSY, "The file is in use by another program", "ほかのプログラムがファイルを使用中です"},
    {EEXIST, "File exists", "ファイルが存在します"},
    {EXDEV, "Invalid cross-device link", "無効なクロスデバイスリンクです"},
    {ENOTDIR, "Not a directory", "ディレクトリではありません"},
    {EISDIR, "Is a directory", "ディレクトリです"},
    {EINVAL, "Invalid argument", "無効な引数です"},
    {ENFILE, "Too many open files in system", "システム中のファイルを開きすぎです"},
    {EMFILE, "Too many open files", "ファイルを開きすぎです"},
    {ENOSPC, "No space left on device", "デバイスに空き領域がありません"},
    {EROFS, "Read-only file system", "読み込み専用ファイルシステムです"},
    {EPIPE, "Broken pipe", "Broken pipe"},
    {ENAMETOOLONG, "File name too long", "ファイル名が長すぎます"},
    {ENOTEMPTY, "Directory not empty", "ディレクトリは空ではありません"},
    {ELOOP, "Too many levels of symbolic links", "シンボリックリンクの階層が多すぎます"},
    {windows::WindowsErrorBase + ERROR_INVALID_NAME,
     "The name is not allowed on Windows (a device name such as CON or NUL, one of < > : \" | ? "
     "*, or a final dot or blank)",
     "Windowsでは使えない名前です（CONやNULなどの装置名、< > : \" | ? * のいずれか、"
     "または末尾の点か空白）"},
};

// The system's own description of one of its errors, in the chosen language when the system
// has it; empty when it has none.
std::string SystemDescription(DWORD error) {
    const DWORD flags =
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER;
    const LANGID language = windows::JapaneseChosen()
                                ? MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN)
                                : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    wchar_t* text = nullptr;
    DWORD length = 0;
    for (LANGID tried : {language, LANGID{0}}) {
        length = FormatMessageW(flags, nullptr, error, tried, reinterpret_cast<LPWSTR>(&text), 0,
                                nullptr);
        if (length > 0) break;
    }
    if (length == 0 || text == nullptr) return {};
    std::wstring wide(text, length);
    LocalFree(text);
    while (!wide.empty() && (wide.back() == L'\n' || wide.back() == L'\r' || wide.back() == L' ' ||
                             wide.back() == L'.'))
        wide.pop_back();
    return windows::Utf8FromWide(wide);
}

}  // namespace

std::string SystemErrorUtf8(int errorCode) {
    for (const ErrorText& text : Texts)
        if (text.Code == errorCode) return windows::JapaneseChosen() ? text.Japanese : text.English;
    if (errorCode >= windows::WindowsErrorBase) {
        DWORD error = static_cast<DWORD>(errorCode - windows::WindowsErrorBase);
        std::string described = SystemDescription(error);
        if (!described.empty()) return described;
        return "Windows error " + std::to_string(error);
    }
    return "error " + std::to_string(errorCode);
}

std::string SystemErrorCp932(int errorCode) {
    try {
        return Utf8ToCp932(SystemErrorUtf8(errorCode));
    } catch (const EConvertError&) {
        return "error " + std::to_string(errorCode);
    }
}

int CommonErrorNumber(int errorCode) {
    // A full quota arrives as ENOSPC already (ErrnoFromWindowsError).
    if (errorCode == windows::WindowsErrorBase + ERROR_INVALID_NAME) return ForbiddenNameError;
    return errorCode;
}
