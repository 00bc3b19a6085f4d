// The end-of-run message box's content. Written here as UTF-8 and turned into CP932.
#include "app/BoxMessage.h"

#include "app/RunMessages.h"
#include "platform/Cp932.h"

// Builds the details text of up to three lines, joined by newlines with none at the end, each
// converted to CP932 on its own; Count 12, DayFiles 3 with a folder gives two lines.
std::string RunFigures(const RunOutcome& outcome) {
    std::string figures;
    auto line = [&](const std::string& utf8) {
        if (!figures.empty()) figures += "\n";
        figures += Utf8ToCp932(utf8);
    };
    if (outcome.Count > 0) {
        line("変換したデータ: " + std::to_string(outcome.Count) + "件（日ファイル " +
             std::to_string(outcome.DayFiles) + "個）");
    }
    if (!outcome.Folder.empty() && outcome.DayFiles > 0) {
        // The path is appended as runmsg::ForMessage returns it, so only its label goes through
        // Utf8ToCp932 and the lambda is not used.
        if (!figures.empty()) figures += "\n";
        figures += Utf8ToCp932("保存先: ") + runmsg::ForMessage(outcome.Folder);
    }
    if (outcome.OtherYearLines > 0) {
        line("ほかの年の行: " + std::to_string(outcome.OtherYearLines) + "行（変換していません）");
    }
    return figures;
}

TBoxMessage EndOfRunMessage(const RunOutcome& outcome) {
    TBoxMessage message;
    message.Icon = outcome.Result == RunResult::Failed ? BoxIcon::Error : BoxIcon::Information;
    message.Text = outcome.Message;
    message.Details = RunFigures(outcome);
    // A folder is shown only when day files were written, even if the outcome names one.
    if (outcome.DayFiles > 0) message.Folder = outcome.Folder;
    return message;
}
