// Run messages. Written here as UTF-8 for the reader of this file and turned into the CP932
// the program works in.
#include "app/RunMessages.h"

#include "platform/Cp932.h"
#include "platform/Exceptions.h"

namespace runmsg {

namespace {

std::string Jp(const std::string& utf8) {
    return Utf8ToCp932(utf8);
}

std::string ConvertedSoFar(int converted) {
    if (converted == 0) return Jp("変換できたデータはありません。");
    return Jp("これより前の") + std::to_string(converted) +
           Jp("件は変換済みで、そのファイルは残っています。");
}

}  // namespace

std::string ForMessage(const std::string& systemText) {
    try {
        return Utf8ToCp932(systemText);
    } catch (const EConvertError&) {
        return systemText;  // not UTF-8: show the bytes as they are
    }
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

std::string FileNotOpened(const std::string& fileName, const std::string& reason) {
    return Jp("ファイル「") + ForMessage(fileName) + Jp("」を開けませんでした（") + reason +
           Jp("）。\n") +
           Jp("ファイルがその場所にあるか、読み取りの権限があるかを確かめてください。何も変換してい"
              "ません。");
}

std::string FileNotRead(const std::string& fileName, const std::string& reason, int converted) {
    return Jp("ファイル「") + ForMessage(fileName) + Jp("」を読み込む途中でエラーが起きました（") +
           reason + Jp("）。\n") + ConvertedSoFar(converted);
}

std::string BadRecordDate(int lineNo, const std::string& line, int converted) {
    return std::to_string(lineNo) +
           Jp("行目のデータの日付を読み取れないため、変換を中断しました。\n「") + line +
           Jp("」\n行の先頭は「月/日」の形の数字とタブで始めてください（例: "
              "3/15/1996<タブ>会議）。") +
           Jp("この行を直してから、もう一度変換してください。\n") + ConvertedSoFar(converted);
}

std::string OutputNotWritten(int lineNo, const std::string& line, const std::string& reason,
                             int converted) {
    return std::to_string(lineNo) +
           Jp("行目のデータをファイルに書き込めなかったため、変換を中断しました。\n「") + line +
           Jp("」\n原因: ") + ForMessage(reason) +
           Jp("\nディスクの空きと、保存先のフォルダーに書き込む権限を確かめてください。\n") +
           ConvertedSoFar(converted);
}

std::string Cancelled(int converted) {
    return Jp("変換を途中で中止しました。\n") + ConvertedSoFar(converted);
}

std::string UnexpectedError(const std::string& reason, int converted) {
    return Jp("変換の途中でエラーが起きました（") + ForMessage(reason) + Jp("）。\n") +
           ConvertedSoFar(converted);
}

}  // namespace runmsg
