// Day files under the run's writing policy.
#include "conversion/WritePolicy.h"

#include <cerrno>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "conversion/RecordDate.h"
#include "platform/Files.h"

namespace {

// Calls line for every line of text (up to each LF, its CR and LF left out; a last line without
// a line end counts too).
template <typename Visit>
void ForEachLine(std::string_view text, Visit line) {
    // Each line runs up to the next LF, and one CR before it is dropped. Text ending in LF yields
    // no empty last line, and empty text yields none at all. For example, "a\r\n\r\nb" gives "a",
    // "" and "b".
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(at, end - at);
        if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
        line(piece);
        // When there is no LF, end is the size, so at passes it and the loop stops after that last
        // line.
        at = end + 1;
    }
}

int64_t LineCount(std::string_view text) {
    int64_t lines = 0;
    // Counts lines as ForEachLine sees them, so "x\r\ny\r\n" and "x\r\ny" both give 2.
    ForEachLine(text, [&](std::string_view) { ++lines; });
    return lines;
}

std::string Joined(const std::vector<std::string_view>& pieces) {
    std::string text;
    for (std::string_view piece : pieces) text += piece;
    return text;
}

ReplaceSurvey Survey(const TDayFolder& folder, const TConvertedTexts& texts,
                     const std::string& yearText) {
    ReplaceSurvey survey;
    texts.ForEachDay([&](const TConvertedTexts::DayContent& day) {
        std::string name = DayFileName(yearText, day.Month, day.Day);
        EntryKind kind = folder.KindOf(name);
        // A missing day file is left out of every count, since either policy only creates it.
        if (kind == EntryKind::Missing) return;
        ++survey.Existing;
        if (kind == EntryKind::Folder) {
            // Only the first folder's name is kept. A folder counts as Existing but never as
            // Changed.
            if (survey.Blocked.empty()) survey.Blocked = name;
            return;
        }
        // Content that is already the same is changed by neither policy, so it gets no entry.
        if (folder.Look(name, day.Pieces) == DayFileState::Same) return;
        // Changed counts for a replacing run. A merging run may still leave the file alone, so
        // MergedContent decides MergeChanged separately.
        ++survey.Changed;
        std::string old;
        folder.ReadWholeFile(name, old);
        std::string merged = MergedContent(old, day.Pieces);
        if (merged != old) ++survey.MergeChanged;
        // LinesReplaced is the line count of the run's own content. Year keeps its default 0 here.
        survey.Changes.push_back(DayFileChange{day.Month, day.Day, LineCount(old),
                                               LineCount(Joined(day.Pieces)), LineCount(merged)});
    });
    return survey;
}

}  // namespace

std::string MergedContent(const std::string& old, const std::vector<std::string_view>& pieces) {
    // Lines are compared without their CR, so an old "a\r\n" matches a run's "a\n". Appended lines
    // are not added to held, so a run line that old lacks is appended each time the run holds it.
    std::unordered_set<std::string_view> held;
    ForEachLine(old, [&](std::string_view line) { held.insert(line); });
    std::string merged = old;
    std::string run = Joined(pieces);
    ForEachLine(run, [&](std::string_view line) {
        if (held.count(line)) return;
        // Ends an old last line that has no line end before appending. For example, old "a" and
        // run "b\r\n" give "a\r\nb\r\n".
        if (!merged.empty() && merged.back() != '\n') merged += "\r\n";
        merged.append(line);
        merged += "\r\n";
    });
    return merged;
}

ReplaceSurvey SurveyDayFiles(const TDayFolder& folder, const TConvertedTexts& texts,
                             const std::string& yearText) {
    return Survey(folder, texts, yearText);
}

ReplaceSurvey SurveyDayFiles(const std::string& folderPath, const TConvertedTexts& texts,
                             const std::string& yearText) {
    // A path that is not a directory has no day files, so the survey is empty.
    if (StatusOf(folderPath).Kind != FileKind::Directory) return ReplaceSurvey();
    std::unique_ptr<TDayFolder> folder;
    try {
        folder = std::make_unique<TDayFolder>(folderPath);  // exists: nothing is made
    } catch (const EFolderError&) {
        return ReplaceSurvey();  // the run itself reports why it cannot use the folder
    }
    return Survey(*folder, texts, yearText);
}

bool PrepareDayFiles(TFolderTransaction& transaction, TDayFolder& folder,
                     const TConvertedTexts& texts, const std::string& yearText, WritePolicy policy,
                     DayFileCounts& counts, const std::function<bool()>& stop) {
    bool stopped = false;
    texts.ForEachDay([&](const TConvertedTexts::DayContent& day) {
        // stop is asked only until it first returns true. ForEachDay cannot be left early, so
        // every later day just returns.
        if (stopped || (stopped = stop())) return;
        std::string name = DayFileName(yearText, day.Month, day.Day);
        auto records = static_cast<int64_t>(day.Records);
        // Records are added before the state is looked at, so unchanged days count their records
        // too.
        counts.Records += records;
        switch (folder.Look(name, day.Pieces)) {
            case DayFileState::Same:
                ++counts.Unchanged;
                return;
            case DayFileState::Missing:
                transaction.Prepare(name, day.Pieces, false);
                ++counts.Created;
                return;
            case DayFileState::Different:
                break;
        }
        // Only a Different entry reaches this point. One that is a folder raises EISDIR here
        // instead of being prepared.
        if (folder.KindOf(name) == EntryKind::Folder)
            throw EDayFileError(folder.FilePath(name), EISDIR);
        if (policy == WritePolicy::Replace) {
            transaction.Prepare(name, day.Pieces, true);
            ++counts.Replaced;
            return;
        }
        std::string old;
        folder.ReadWholeFile(name, old);
        std::string merged = MergedContent(old, day.Pieces);
        // A merge that adds nothing, such as old holding every run line in another order, counts
        // as Unchanged and is not written.
        if (merged == old) {
            ++counts.Unchanged;
            return;
        }
        transaction.Prepare(name, {std::string_view(merged)}, true);
        ++counts.Merged;
    });
    // Returns false exactly when stop ended the preparation.
    return !stopped;
}
