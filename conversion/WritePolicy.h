// How a conversion run changes its day files. Only a run that read its file to the end writes
// anything; a run that stops or fails writes nothing at all (FolderTransaction.h). It either
//
//   - replaces: every day file of the run gets the run's content, or
//   - merges: an existing day file keeps its lines and gains, at its end and in file order, the
//     run's lines of that day it does not hold already; a missing day file gets the run's content.
//
// Either way a day file that would get exactly the content it holds is not written again, so
// running the same file twice changes nothing and says nothing. SurveyDayFiles tells beforehand
// what a run would change - for the question asked before a run replaces, and for scdconv --check;
// the run makes the survey holding the folder's lock, so what it was asked about is what it
// changes. Tested by conversion_run_test and existing_day_files_test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "conversion/ConvertedTexts.h"
#include "conversion/FolderTransaction.h"
#include "platform/DayFolder.h"

enum class WritePolicy { Replace, Merge };

// What writing did to the day files of a run.
struct DayFileCounts {
    int64_t Created = 0;    // day files that did not exist before
    int64_t Replaced = 0;   // existing ones given the run's content instead of their own
    int64_t Merged = 0;     // existing ones that gained lines of the run
    int64_t Unchanged = 0;  // existing ones that held the run's content (or lines) already
    int64_t Records = 0;    // records of the run now in their day files
    // Day files that now hold the run's content.
    int64_t Holding() const { return Created + Replaced + Merged + Unchanged; }
};

// One existing day file whose content a run changes, for the question's 「詳細」.
struct DayFileChange {
    int Month = 0;
    int Day = 0;
    int64_t LinesBefore = 0;
    int64_t LinesReplaced = 0;  // lines after a replacing run
    int64_t LinesMerged = 0;    // lines after a merging run
    int Year = 0;               // in a run of every year; 0 in a run of one
};

// What a finished run would find in the folder: the existing day files of its days, how many of
// them a replacing and a merging run would change, and each changed one.
struct ReplaceSurvey {
    int64_t Existing = 0;
    int64_t Changed = 0;       // replacing
    int64_t MergeChanged = 0;  // merging
    std::vector<DayFileChange> Changes;
    std::string Blocked;  // the first day file name at which something stands that no run can
                          // replace (a folder); empty when none
};

// Looks at the open folder without changing it.
ReplaceSurvey SurveyDayFiles(const TDayFolder& folder, const TConvertedTexts& texts,
                             const std::string& yearText);
// The same for the folder at folderPath, which is not made (a missing one has no day files).
ReplaceSurvey SurveyDayFiles(const std::string& folderPath, const TConvertedTexts& texts,
                             const std::string& yearText);

// The content of an existing day file after a merge: old, then every line of the run's content
// (CR LF lines) that old does not hold, in their order. Equal to old when it lacks none.
std::string MergedContent(const std::string& old, const std::vector<std::string_view>& pieces);

// Writes the new content of every day the run changes into temporary files of the transaction,
// in date order, counting into counts. stop is asked between two files; true ends the
// preparation (the return value is then false). Raises EDayFileError.
bool PrepareDayFiles(TFolderTransaction& transaction, TDayFolder& folder,
                     const TConvertedTexts& texts, const std::string& yearText, WritePolicy policy,
                     DayFileCounts& counts, const std::function<bool()>& stop);
