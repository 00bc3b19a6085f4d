// TConversionRun is the convert button's work without the window: search the chosen schedule
// file for the year, convert every record found, and write the touched day files at the end. The
// window, scdconv and the tests drive it; the window adds the file dialog and the message box.
//
// Before anything is searched the input is examined: a file that cannot be opened (a folder
// included) or that is saved as UTF-8 is refused with nothing written. Then the search runs; the
// records are kept in memory (TRecordConverter) and, however the search ends - at the end of the
// file, by a failing record, a read error or a cancel - the records converted so far are written,
// each day file atomically. A run that did not finish says so, and how many records it kept.
//
// Check runs the same search without making or writing anything and lists every line that would
// stop a run.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/ConversionView.h"
#include "app/ConvertedTexts.h"
#include "app/RecordConverter.h"
#include "grep/Grep.h"

enum class RunResult { Converted, NoData, Failed, Cancelled };

// How a run ended, for the message box and the window's display.
struct RunOutcome {
    RunResult Result = RunResult::NoData;
    std::string Message;     // CP932, for the message box
    int Count = 0;           // records converted and written to their day files
    int DayFiles = 0;        // day files written
    int OtherYearLines = 0;  // lines holding the year text that are records of other years
    std::string Folder;      // the year folder written into, as it is now; empty when none
};

// What a run of the file would do.
struct CheckReport {
    int Records = 0;
    int DayFiles = 0;
    int OtherYearLines = 0;
    std::vector<LineProblem> Problems;  // every line that would stop the run, in file order
    std::string FileProblem;  // CP932: why the run would fail as a whole (file, folder); or empty
    bool Searched = false;    // the file was searched (it was not refused beforehand)
    bool Cancelled = false;   // the check was stopped: the figures cover the part read
};

class TConversionRun {
  public:
    // All four must outlive the run. The converter adds to convertedTexts.
    TConversionRun(TGrep& grep, TRecordConverter& converter, TConvertedTexts& convertedTexts,
                   IConversionView& view);

    // Empties the list of converted records and the status list (before the file dialog).
    void Begin();
    // Makes the year text the grep's pattern - a pattern error (ERegExpParser) leaves here and
    // reaches the caller - then converts the file and says how the run ended.
    RunOutcome Search(const std::string& fileName, const std::string& yearText);
    // Progress bar to 0, status list cleared.
    void End();

    // Begin, Search, End.
    RunOutcome Run(const std::string& fileName, const std::string& yearText);

    // Reads the file as Search would, writing nothing. ERegExpParser reaches the caller.
    CheckReport Check(const std::string& fileName, const std::string& yearText);

    bool Running() const { return InProgress; }

  private:
    TGrep& Grep;
    TRecordConverter& Converter;
    TConvertedTexts& ConvertedTexts;
    IConversionView& View;
    bool InProgress = false;
};
