// Run messages. Written here as UTF-8 for the reader of this file and turned into the CP932
// the program works in.
#include "app/RunMessages.h"

#include "app/ErrorReasons.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"

namespace runmsg {

namespace {

// Every literal in this file is UTF-8 source text. It passes through here so that each message
// ends up as CP932.
std::string Jp(const std::string& utf8) {
    return Utf8ToCp932(utf8);
}

std::string Num(int64_t value) {
    return Grouped(value);
}

// Wraps the error code's reason in full-width parentheses, ready to follow a sentence.
std::string Because(int errorCode) {
    return Jp("（") + Reason(errorCode) + Jp("）");
}

// Counts characters, not bytes: a two-byte CP932 character counts as one.
constexpr size_t QuotedCharacters = 60;

// How much of a run that did not finish was kept: the tail of the stop and failure messages.
std::string KeptSoFar(int64_t records, int64_t dayFiles, int64_t keptOld) {
    // There are three cases. With records > 0 the text gives the converted count. With records 0
    // and keptOld 0 it says nothing was converted. With records 0 and keptOld > 0 only the
    // sentence about old day files remains.
    std::string kept;
    if (records > 0) {
        kept = Jp("それまでの") + Num(records) + Jp("件は変換して、") + Num(dayFiles) +
               Jp("個の日ファイルに保存しました。");
    } else if (keptOld == 0) {
        kept = Jp("変換したデータはありません。");
    }
    if (keptOld > 0)
        kept += Jp("既にあった日ファイル") + Num(keptOld) + Jp("個は、変換前のままです。");
    return kept;
}

// How to save a file as Shift_JIS on Linux.
std::string SaveAsShiftJis() {
    return Jp(
        "端末で「iconv -f UTF-8 -t CP932 元のファイル > 新しいファイル.scd」とするか、"
        "LibreOffice Writer やデスクトップのテキストエディターで開き、保存するときの文字コード"
        "に「Shift_JIS」（「SJIS」「CP932」とも）を選んで保存し直してから、もう一度変換して"
        "ください。何も変換していません。");
}

}  // namespace

std::string Grouped(int64_t value) {
    // The sign is removed before grouping and put back afterwards, so -1234 gives "-1,234".
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit that has a multiple of three digits after it. For 1234567
        // (7 digits) that is i=1 and i=4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return value < 0 ? "-" + grouped : grouped;
}

std::string ForMessage(const std::string& systemText) {
    try {
        return Utf8ToCp932(systemText);
    } catch (const EConvertError&) {
        // Text that is not valid UTF-8 makes Utf8ToCp932 throw. The message then shows the bytes
        // unchanged rather than failing.
        return systemText;  // not UTF-8: show the bytes as they are
    }
}

std::string QuoteLine(const std::string& line) {
    std::string quoted;
    size_t characters = 0;
    for (size_t i = 0; i < line.size(); ++characters) {
        // The limit is checked before the next character is read. A line of exactly 60 characters
        // ends the loop with no "…"; only a 61st character adds it.
        if (characters == QuotedCharacters) return quoted + Jp("…");
        unsigned char c = static_cast<unsigned char>(line[i]);
        // A lead byte copies itself and its trail byte as one character. A lead byte at the very
        // end has no trail and falls through to be handled as a single byte.
        if (IsDBCSLeadByte(c) && i + 1 < line.size()) {
            quoted.append(line, i, 2);
            i += 2;
            continue;
        }
        if (c == '\t') {
            quoted += "<TAB>";
        } else if (c < 0x20 || c == 0x7F) {
            // Caret notation flips bit 0x40, so 0x01 becomes "^A" and 0x7F becomes "^?".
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
           SaveAsShiftJis();
}

std::string NearlyUtf8(const std::string& fileName, int64_t lineNo) {
    return Jp("ファイル「") + ForMessage(fileName) +
           Jp("」はほとんどが UTF-8 で保存されているため、変換できません（") + Num(lineNo) +
           Jp("行目に UTF-8 として正しくないバイトがあります）。\nその行を直してから、") +
           SaveAsShiftJis();
}

std::string BadRecordDate(int64_t lineNo, const std::string& line) {
    return Num(lineNo) + Jp("行目のデータの日付を読み取れないため、変換を中断しました。\n「") +
           QuoteLine(line) +
           Jp("」\n行の先頭は「月/日」の形の数字とタブで始めてください（例: "
              "3/15/1996<タブ>会議）。この行を直してから、もう一度変換してください。");
}

std::string NoSuchDate(int64_t lineNo, const std::string& line, int32_t month, int32_t day,
                       const std::string& year) {
    // Reuses NoSuchDateReason, so the stopping message and a check's problem list describe the
    // date in the same words.
    return Num(lineNo) + Jp("行目のデータの日付は存在しない日付のため、変換を中断しました（") +
           NoSuchDateReason(month, day, year) + Jp("）。\n「") + QuoteLine(line) +
           Jp("」\nこの行の日付を直してから、もう一度変換してください。");
}

std::string BadRecordDateReason() {
    return Jp("日付が「月/日」の形の数字ではありません");
}

std::string NoSuchDateReason(int32_t month, int32_t day, const std::string& year) {
    // Month and day go through Num, which only adds commas from four digits on, so dates print as
    // plain numbers.
    return year + Jp("年") + Num(month) + Jp("月") + Num(day) + Jp("日という日付はありません");
}

std::string NoTabReason() {
    return Jp("タブがないため、この行の文字は変換されず、その日の予定は空になります");
}

std::string FolderBusy(const std::string& folder) {
    return Jp("保存先のフォルダー「") + ForMessage(folder) +
           Jp("」には、ほかの変換が書き込んでいます。その変換が終わってから、もう一度変換して"
              "ください。何も書き込んでいません。");
}

std::string WaitingForFolder() {
    return Jp("ほかの変換の終了を待っています");
}

std::string WaitCancelled() {
    return Jp("ほかの変換の終了を待つのをやめました。何も書き込んでいません。");
}

std::string ReplaceQuestion(int64_t changedDayFiles) {
    return Num(changedDayFiles) +
           Jp("個の日ファイルが既にあり、内容が変わります。置き換えますか？");
}

std::string ReplaceDeclined() {
    return Jp("置き換えをやめました。何も書き込んでいません。");
}

std::string FolderNotUsable(const std::string& folder, int errorCode) {
    return Jp("保存先のフォルダー「") + ForMessage(folder) + Jp("」を作れないか、使えません") +
           Because(errorCode) + Jp("。\n") + WriteAdvice(errorCode);
}

std::string DayFileNotWritten(const std::string& fileName, int errorCode) {
    return Jp("ファイル「") + ForMessage(fileName) + Jp("」を書き込めませんでした") +
           Because(errorCode) + Jp("。このファイルは変換前のままです。\n") + WriteAdvice(errorCode);
}

std::string Cancelled(int64_t records, int64_t dayFiles, int64_t keptOld) {
    // Both unfinished-run messages end with KeptSoFar, so a stop and a failure report what was
    // kept in the same words.
    return Jp("変換を途中で中止しました。\n") + KeptSoFar(records, dayFiles, keptOld);
}

std::string UnexpectedError(const std::string& reason) {
    return Jp("変換の途中でエラーが起きました（") + ForMessage(reason) + Jp("）。");
}

std::string OutOfMemory() {
    return Jp(
        "メモリーが足りなくなったため、処理を続けられませんでした。\n"
        "ほかのアプリケーションを終了してから、もう一度やり直してください。");
}

std::string NotFinished(int64_t records, int64_t dayFiles, int64_t keptOld) {
    return Jp("変換は最後まで終わっていません。") + KeptSoFar(records, dayFiles, keptOld);
}

}  // namespace runmsg
