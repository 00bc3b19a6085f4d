// Day files under the run's writing policy.
#include "conversion/WritePolicy.h"

#include <memory>

#include "conversion/RecordDate.h"
#include "platform/Files.h"

ReplaceSurvey SurveyDayFiles(const std::string& folderPath, const TConvertedTexts& texts,
                             const std::string& yearText) {
    ReplaceSurvey survey;
    if (StatusOf(folderPath).Kind != FileKind::Directory) return survey;
    std::unique_ptr<TDayFolder> folder;
    try {
        folder = std::make_unique<TDayFolder>(folderPath);  // exists: nothing is made
    } catch (const EFolderError&) {
        return survey;  // the run itself reports why it cannot use the folder
    }
    texts.ForEachDay([&](const TConvertedTexts::DayContent& day) {
        DayFileState state = folder->Look(DayFileName(yearText, day.Month, day.Day), day.Pieces);
        if (state == DayFileState::Missing) return;
        ++survey.Existing;
        if (state == DayFileState::Different) ++survey.Changed;
    });
    return survey;
}

void WriteDayFiles(TDayFolder& folder, const TConvertedTexts& texts, const std::string& yearText,
                   WritePolicy policy, DayFileCounts& counts) {
    texts.ForEachDay([&](const TConvertedTexts::DayContent& day) {
        std::string name = DayFileName(yearText, day.Month, day.Day);
        auto records = static_cast<int64_t>(day.Records);
        switch (folder.Look(name, day.Pieces)) {
            case DayFileState::Same:
                ++counts.Unchanged;
                counts.Records += records;
                return;
            case DayFileState::Missing:
                if (folder.CreateFile(name, day.Pieces)) {
                    ++counts.Created;
                    counts.Records += records;
                    return;
                }
                break;  // made meanwhile by someone else: it exists now
            case DayFileState::Different:
                break;
        }
        if (policy == WritePolicy::OnlyNew) {
            ++counts.KeptOld;
            return;
        }
        folder.ReplaceFile(name, day.Pieces);
        ++counts.Replaced;
        counts.Records += records;
    });
}
