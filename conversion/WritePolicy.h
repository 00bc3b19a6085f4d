// How a conversion run writes its day files, decided by how the run ended:
//
//   - a run that finished replaces: every day file of the run gets the run's content, and the
//     existing ones whose content changes are counted as replaced;
//   - a run that stopped (a failure, a cancel, a signal, memory) takes nothing away: only day
//     files that do not exist yet are written; an existing one is left as it was, even when it
//     held other content.
//
// Either way a day file that already holds exactly the run's content is not written again, so
// running the same file twice changes nothing and says nothing. SurveyDayFiles tells beforehand
// what a finished run would replace: for the window's question and for scdconv --check.
// Tested by conversion_run_test.
#pragma once

#include <cstdint>
#include <string>

#include "conversion/ConvertedTexts.h"
#include "platform/DayFolder.h"

enum class WritePolicy { Replace, OnlyNew };

// What writing did to the day files of a run, so far.
struct DayFileCounts {
    int64_t Created = 0;    // day files that did not exist before
    int64_t Replaced = 0;   // existing ones given other content
    int64_t Unchanged = 0;  // existing ones that held the run's content already
    int64_t KeptOld = 0;    // existing ones with other content left as they were (OnlyNew)
    int64_t Records = 0;    // records of the run now in their day files
    // Day files that now hold the run's content.
    int64_t Holding() const { return Created + Replaced + Unchanged; }
};

// What a finished run would find: existing day files of its days, and how many of them hold
// other content than the run's.
struct ReplaceSurvey {
    int64_t Existing = 0;
    int64_t Changed = 0;
};

// Looks at the folder at folderPath (a missing folder has no day files) without changing it.
ReplaceSurvey SurveyDayFiles(const std::string& folderPath, const TConvertedTexts& texts,
                             const std::string& yearText);

// Writes the days of texts into folder under policy, in date order, counting into counts as it
// goes (a failure leaves them true for what was done). Raises EDayFileError.
void WriteDayFiles(TDayFolder& folder, const TConvertedTexts& texts, const std::string& yearText,
                   WritePolicy policy, DayFileCounts& counts);
