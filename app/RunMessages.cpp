// Run messages. Written here as UTF-8 for the reader of this file and turned into the CP932
// the program works in.
#include "app/RunMessages.h"

#include "app/ErrorReasons.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"

namespace runmsg {

namespace {

std::string Jp(const std::string& utf8) {
    return Utf8ToCp932(utf8);
}

std::string Num(int64_t value) {
    return std::to_string(value);
}

std::string Because(int errorCode) {
    return Jp("（") + Reason(errorCode) + Jp("）");
}

constexpr size_t QuotedCharacters = 60;

// How much of a run that did not finish was kept: the tail of the stop and failure messages.
std::string KeptSoFar(int records, int dayFiles) {
    if (records == 0) return Jp("変換したデータはありません。");
    return Jp("それまでの") + Num(records) + Jp("件は変換して、") + Num(dayFiles) +
           Jp("個の日ファイルに保存しました。");
}

}  // namespace

std::string ForMessage(const std::string& systemText) {
    try {
        return Utf8ToCp932(systemText);
    } catch (const EConvertError&) {
        return systemText;  // not UTF-8: show the bytes as they are
    }
}

std::string QuoteLine(const std::string& line) {
    std::string quoted;
    size_t characters = 0;
    for (size_t i = 0; i < line.size(); ++characters) {
        if (characters == QuotedCharacters) return quoted + Jp("…");
        unsigned char c = static_cast<unsigned char>(line[i]);
        if (IsDBCSLeadByte(c) && i + 1 < line.size()) {
            quoted.append(line, i, 2);
            i += 2;
            continue;
        }
        if (c == '\t') {
            quoted += "<TAB>";
        } else if (c < 0x20 || c == 0x7F) {
            quoted += '^';
            quoted += static_cast<char>(c ^ 0x40);
        } else {
            quoted += static_cast<char>(c);
        }
        ++i;
    }
    return quoted;
}

std::string Finished() {
    return Jp("変換が終わりました");
}

std::string NoData(const std::string& year) {
    return year + Jp("年のデータはありません！");
}

std::string DialogCancelled() {
    return Jp("変換作業を中止します");
}

std::string FileNotOpened(const std::string& fileName, int errorCode) {
    return Jp("ファイル「") + ForMessage(fileName) + Jp("」を開けませんでした") +
           Because(errorCode) + Jp("。\n") + ReadAdvice(errorCode) + Jp("何も変換していません。");
}

std::string FileNotRead(const std::string& fileName, int errorCode) {
    return Jp("ファイル「") + ForMessage(fileName) + Jp("」を読み込む途中でエラーが起きました") +
           Because(errorCode) + Jp("。\n") + ReadAdvice(errorCode);
}

std::string NotShiftJis(const std::string& fileName) {
    return Jp("ファイル「") + ForMessage(fileName) +
           Jp("」は Shift_JIS ではなく UTF-8 で保存されているため、変換できません。\n") +
           Jp("メモ帳などのテキストエディターで開き、「名前を付けて保存」で文字コードに"
              "「Shift_JIS」（「ANSI」「SJIS」とも）を選んで保存し直してから、もう一度変換して"
              "ください。何も変換していません。");
}

std::string BadRecordDate(int64_t lineNo, const std::string& line) {
    return Num(lineNo) + Jp("行目のデータの日付を読み取れないため、変換を中断しました。\n「") +
           QuoteLine(line) +
           Jp("」\n行の先頭は「月/日」の形の数字とタブで始めてください（例: "
              "3/15/1996<タブ>会議）。この行を直してから、もう一度変換してください。");
}

std::string NoSuchDate(int64_t lineNo, const std::string& line, int32_t month, int32_t day,
                       const std::string& year) {
    return Num(lineNo) + Jp("行目のデータの日付は存在しない日付のため、変換を中断しました（") +
           NoSuchDateReason(month, day, year) + Jp("）。\n「") + QuoteLine(line) +
           Jp("」\nこの行の日付を直してから、もう一度変換してください。");
}

std::string BadRecordDateReason() {
    return Jp("日付が「月/日」の形の数字ではありません");
}

std::string NoSuchDateReason(int32_t month, int32_t day, const std::string& year) {
    return year + Jp("年") + Num(month) + Jp("月") + Num(day) + Jp("日という日付はありません");
}

std::string FolderNotUsable(const std::string& folder, int errorCode) {
    return Jp("保存先のフォルダー「") + ForMessage(folder) + Jp("」を作れないか、使えません") +
           Because(errorCode) + Jp("。\n") + WriteAdvice(errorCode);
}

std::string DayFileNotWritten(const std::string& fileName, int errorCode) {
    return Jp("ファイル「") + ForMessage(fileName) + Jp("」を書き込めませんでした") +
           Because(errorCode) + Jp("。このファイルは変換前のままです。\n") + WriteAdvice(errorCode);
}

std::string Cancelled(int records, int dayFiles) {
    return Jp("変換を途中で中止しました。\n") + KeptSoFar(records, dayFiles);
}

std::string UnexpectedError(const std::string& reason) {
    return Jp("変換の途中でエラーが起きました（") + ForMessage(reason) + Jp("）。");
}

std::string OutOfMemory() {
    return Jp(
        "メモリーが足りなくなったため、処理を続けられませんでした。\n"
        "ほかのアプリケーションを終了してから、もう一度やり直してください。");
}

std::string NotFinished(int records, int dayFiles) {
    return Jp("変換は最後まで終わっていません。") + KeptSoFar(records, dayFiles);
}

}  // namespace runmsg
