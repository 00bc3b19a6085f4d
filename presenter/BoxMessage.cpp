// The end-of-run message box's content. Written here as UTF-8 and turned into CP932.
#include "presenter/BoxMessage.h"

#include <algorithm>
#include <cstddef>

#include "conversion/RunMessages.h"
#include "platform/Cp932.h"
#include "platform/Files.h"

namespace {

// At most this many lines without a tab are quoted in the box. When there are more, a line with
// "…" follows them.
constexpr size_t ListedWarnings = 20;

std::string Num(int64_t value) {
    return runmsg::Grouped(value);
}

// The folder a year folder is in (the year folders of one run share it).
std::string ParentFolder(const std::string& folder) {
    // Traced: "D:\out\1996" gives "D:\out", "D:\1996" gives "D:\" (the trailing separator is kept
    // for a drive), "\1996" gives "\", and "1996" gives ".".
    size_t i = folder.size();
    while (i > 0 && !IsPathSeparator(folder[i - 1])) --i;
    if (i <= 1) return i == 1 ? folder.substr(0, 1) : std::string(".");
    std::string parent = folder.substr(0, i - 1);
    if (parent.back() == ':') parent += folder[i - 1];  // a drive's root stays a root
    return parent;
}

}  // namespace

// Each listed line is a CP932 line of its own. When the total is larger than the number listed, a
// note saying how many of the first lines are shown is added at the end.
std::string UntakenListing(const TUntakenLines& untaken, const std::string& year) {
    std::string listing;
    for (const UntakenLine& line : untaken.Listed())
        listing += runmsg::UntakenListingLine(line, year) + "\n";
    if (untaken.Total() > static_cast<int64_t>(untaken.Listed().size()))
        listing += Utf8ToCp932("…（最初の") + Num(static_cast<int64_t>(untaken.Listed().size())) +
                   Utf8ToCp932("行だけを示しています）\n");
    return listing;
}

// The lambda converts UTF-8 and puts "\n" only between parts. Parts that runmsg already returns in
// CP932 are appended directly, with the separator added by hand. A part appears only when its
// count is above zero.
std::string RunFigures(const RunOutcome& outcome) {
    std::string figures;
    auto line = [&](const std::string& utf8) {
        if (!figures.empty()) figures += "\n";
        figures += Utf8ToCp932(utf8);
    };
    // A run that did not finish states its counts in its message already.
    bool finished = outcome.Result == RunResult::Converted;
    if (finished && outcome.Count > 0) {
        line("変換したデータ: " + Num(outcome.Count) + "件（日ファイル " + Num(outcome.DayFiles) +
             "個）");
    }
    if (outcome.Created > 0) line("新しく作った日ファイル: " + Num(outcome.Created) + "個");
    if (outcome.Replaced > 0)
        line("置き換えた日ファイル: " + Num(outcome.Replaced) + "個（内容が変わりました）");
    if (outcome.Merged > 0) line("行を追加した日ファイル: " + Num(outcome.Merged) + "個");
    // The folder is named only when day files were written there.
    if (!outcome.Folder.empty() && outcome.DayFiles > 0) {
        if (!figures.empty()) figures += "\n";
        figures += Utf8ToCp932("保存先: ") + runmsg::ForMessage(outcome.Folder);
    }
    if (outcome.OtherYearLines > 0) {
        line("ほかの年の行: " + Num(outcome.OtherYearLines) + "行（変換していません）");
    }
    for (UntakenReason reason :
         {UntakenReason::NoYearText, UntakenReason::ShortYear, UntakenReason::YearFirst}) {
        if (outcome.Untaken.Count(reason) > 0) {
            if (!figures.empty()) figures += "\n";
            figures += runmsg::UntakenCount(reason, outcome.Untaken.Count(reason));
        }
    }
    // With NoData, the other years are all the file holds, so the text says "has" rather than
    // "also has".
    if (!outcome.Untaken.OtherYears().empty()) {
        if (!figures.empty()) figures += "\n";
        figures += Utf8ToCp932("このファイルには") +
                   runmsg::OtherYearsList(outcome.Untaken.OtherYears()) +
                   Utf8ToCp932(outcome.Result == RunResult::NoData ? "のデータがあります"
                                                                   : "のデータもあります");
    }
    if (outcome.NoTabLines > 0) {
        line("タブのない行: " + Num(outcome.NoTabLines) + "行（その行の文字は変換していません）");
        // The loop quotes at most the first 20 warnings, each indented by two spaces. The "…" line
        // depends on the count of lines without a tab, not on how many warnings there are.
        for (size_t i = 0; i < outcome.Warnings.size() && i < ListedWarnings; ++i) {
            const LineProblem& warning = outcome.Warnings[i];
            figures += "\n" + Utf8ToCp932("  ") + Num(warning.LineNo) + Utf8ToCp932("行目「") +
                       warning.Line + Utf8ToCp932("」");
        }
        if (static_cast<int64_t>(ListedWarnings) < outcome.NoTabLines) line("  …");
    }
    if (outcome.Recovered > 0) {
        if (!figures.empty()) figures += "\n";
        figures += runmsg::Recovered(outcome.Recovered);
    }
    return figures;
}

// The icon is Error only for a failed run. Folder stays empty unless day files were written.
TBoxMessage EndOfRunMessage(const RunOutcome& outcome) {
    TBoxMessage message;
    message.Icon = outcome.Result == RunResult::Failed ? BoxIcon::Error : BoxIcon::Information;
    message.Text = outcome.Message;
    message.Details = RunFigures(outcome);
    if (outcome.DayFiles > 0) message.Folder = outcome.Folder;
    message.Listing = UntakenListing(outcome.Untaken, outcome.Year);
    return message;
}

TBoxMessage AllYearsEndMessage(const AllYearsOutcome& outcome) {
    TBoxMessage message;
    message.Icon = outcome.Result == RunResult::Failed ? BoxIcon::Error : BoxIcon::Information;
    message.Text = outcome.Message;
    std::string figures;
    // Each year is taken by copy, so zeroing its counts leaves the outcome untouched.
    for (RunOutcome year : outcome.Years) {
        year.OtherYearLines = 0;  // converted as well, under their own year
        year.NoTabLines = 0;      // counted once for the file below
        if (!figures.empty()) figures += "\n";
        figures += year.Year + Utf8ToCp932("年:");
        std::string lines = RunFigures(year);
        // The year's figures are split at "\n", and each line is indented by two spaces under its
        // header. When find returns npos, the minimum with the size takes the last line up to the
        // end. For example, "A\nB" becomes "\n  A\n  B".
        for (size_t start = 0; start < lines.size();) {
            size_t end = std::min(lines.find('\n', start), lines.size());
            figures += Utf8ToCp932("\n  ") + lines.substr(start, end - start);
            start = end + 1;
        }
    }
    // Untaken lines are counted for the whole file once, after all the years.
    for (UntakenReason reason : AllUntakenReasons) {
        if (outcome.Untaken.Count(reason) == 0) continue;
        if (!figures.empty()) figures += "\n";
        figures += runmsg::UntakenCount(reason, outcome.Untaken.Count(reason));
    }
    message.Details = figures;
    // 「フォルダーを開く」 opens the folder that holds the year folders.
    if (!outcome.Years.empty() && !outcome.Years.front().Folder.empty())
        message.Folder = ParentFolder(outcome.Years.front().Folder);
    // Without any year, the listing is given "1996" as its year.
    message.Listing = UntakenListing(outcome.Untaken,
                                     outcome.Years.empty() ? "1996" : outcome.Years.front().Year);
    return message;
}
