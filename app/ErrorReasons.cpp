// Japanese error reasons and advice. Texts are written as UTF-8 here and turned into CP932.
#include "app/ErrorReasons.h"

#include <cerrno>

#include "platform/Cp932.h"
#include "platform/SystemErrors.h"

namespace runmsg {

namespace {

// Gives UTF-8 Japanese text for the errno values listed and nullptr for every other, so that the
// caller can fall back to the system's message. ENOTDIR and EEXIST share one text, which reads
// them as a file holding the name where a folder is needed.
const char* JapaneseReason(int errorCode) {
    switch (errorCode) {
        case ENOENT:
            return "ファイルまたはフォルダーがありません";
        case EACCES:
        case EPERM:
            return "アクセスが許可されていません";
        case EISDIR:
            return "ファイルではなくフォルダーです";
        case ENOTDIR:
        case EEXIST:
            return "同じ名前のファイルがあり、フォルダーにできません";
        case ENOSPC:
        case EDQUOT:
            return "ディスクの空きがありません";
        case EROFS:
            return "読み取り専用の場所です";
        case ENAMETOOLONG:
            return "名前が長すぎます";
        case EMFILE:
        case ENFILE:
            return "開いているファイルが多すぎます";
        case EIO:
            return "ディスクの読み書きでエラーが起きました (I/O エラー)";
        default:
            return nullptr;
    }
}

std::string Jp(const char* utf8) {
    return Utf8ToCp932(utf8);
}

}  // namespace

// A listed code gives its Japanese text in CP932, for example ENOSPC gives the disk-space text; an
// unlisted code such as EBUSY gives SystemErrorCp932's message.
std::string Reason(int errorCode) {
    if (const char* japanese = JapaneseReason(errorCode)) return Jp(japanese);
    return SystemErrorCp932(errorCode);
}

// Gives advice after a failure to write into the save folder. EISDIR joins ENOTDIR and EEXIST
// here, and any unlisted code gets the general advice to check the disk and folder.
std::string WriteAdvice(int errorCode) {
    switch (errorCode) {
        case ENOSPC:
        case EDQUOT:
            return Jp("ディスクの空きを増やしてから、もう一度変換してください。");
        case EACCES:
        case EPERM:
        case EROFS:
            return Jp(
                "保存先のフォルダーに書き込めるか（権限、読み取り専用でないか）を確かめてください"
                "。");
        case ENAMETOOLONG:
            return Jp("保存先のフォルダーの場所（パス）が長すぎます。短い場所で変換してください。");
        case ENOTDIR:
        case EEXIST:
        case EISDIR:
            return Jp(
                "その名前のファイルまたはフォルダーを移すか名前を変えてから、もう一度変換してくださ"
                "い。");
        case EMFILE:
        case ENFILE:
            return Jp("ほかのプログラムを終了してから、もう一度変換してください。");
        default:
            return Jp("保存先のディスクとフォルダーを確かめてから、もう一度変換してください。");
    }
}

// Gives advice after a failure to read the chosen input file. Missing-file, permission, folder,
// long-name and too-many-files codes get their own text; every other code gets the general line.
std::string ReadAdvice(int errorCode) {
    switch (errorCode) {
        case ENOENT:
            return Jp("ファイルがその場所にあるかを確かめてください。");
        case EACCES:
        case EPERM:
            return Jp("ファイルを読み取る権限があるかを確かめてください。");
        case EISDIR:
            return Jp("フォルダーの中の scd ファイルを選んでください。");
        case ENAMETOOLONG:
            return Jp("ファイルの場所（パス）が長すぎます。短い場所に移してから変換してください。");
        case EMFILE:
        case ENFILE:
            return Jp("ほかのプログラムを終了してから、もう一度変換してください。");
        default:
            return Jp("ファイルとディスクを確かめてから、もう一度変換してください。");
    }
}

}  // namespace runmsg
