// TConversionRun is the convert button's work without the window: search the chosen schedule
// file for the year, convert every record found, and write the day files at the end. The window,
// scdconv and the tests drive it; the window adds the file dialog and the message boxes.
//
// A run goes through phases, each with one job:
//   1. examine the input: a file that cannot be opened (a folder included) or that is saved as
//      UTF-8 is refused with nothing made or written;
//   2. search into memory: every record through TRecordConverter into TConvertedTexts; nothing
//      is written while the file is read;
//   3. decide: the run finished (the end of the file) or stopped (a failing record, a read error,
//      out of memory, a cancel, a signal);
//   4. open and lock the year folder (made only now), waiting while another run writes into it;
//      temporary files of killed runs are removed;
//   5. write under the policy of WritePolicy.h: a finished run replaces, a stopped one writes
//      only day files that do not exist yet - it never takes away what the user already has;
//   6. make it durable and say how the run ended, with every figure.
// Before a finished run replaces day files whose content changes, ConfirmReplace (when set) is
// asked; the window asks the user.
//
// Check runs the same search without making or writing anything and lists every line that would
// stop a run, the warnings, and what a run would replace.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "conversion/ConversionView.h"
#include "conversion/ConvertedTexts.h"
#include "conversion/RecordConverter.h"
#include "conversion/WritePolicy.h"
#include "grep/Grep.h"

enum class RunResult { Converted, NoData, Failed, Cancelled };

// How a run ended, for the message box and the window's display.
struct RunOutcome {
    RunResult Result = RunResult::NoData;
    std::string Message;                // CP932, for the message box
    std::string Year;                   // the year text of the run
    int64_t Count = 0;                  // records of the run now in their day files
    int64_t DayFiles = 0;               // day files that hold them
    int64_t Replaced = 0;               // existing day files given other content
    int64_t KeptOld = 0;                // existing day files a stopped run left as they were
    int64_t OtherYearLines = 0;         // lines that are records of other years
    int64_t NoTabLines = 0;             // record lines without a TAB (warnings)
    std::vector<LineProblem> Warnings;  // the first of them
    TUntakenLines Untaken;  // every record-looking line not taken (or without its text), by reason
    std::string Folder;     // the year folder written into, as it is now; empty when none
};

// What a run of the file would do.
struct CheckReport {
    int64_t Records = 0;
    int64_t DayFiles = 0;
    int64_t OtherYearLines = 0;
    int64_t NoTabLines = 0;
    ReplaceSurvey Replace;              // existing day files a run would replace
    std::vector<LineProblem> Problems;  // every line that would stop the run, in file order
    std::vector<LineProblem> Warnings;  // record lines without a TAB, in file order
    TUntakenLines Untaken;              // every record-looking line not taken, by reason
    std::string FileProblem;  // CP932: why the run would fail as a whole (file, folder); or empty
    bool Searched = false;    // the file was searched (it was not refused beforehand)
    bool Cancelled = false;   // the check was stopped: the figures cover the part read
};

class TConversionRun {
  public:
    // All four must outlive the run. The converter adds to convertedTexts.
    TConversionRun(TGrep& grep, TRecordConverter& converter, TConvertedTexts& convertedTexts,
                   IConversionView& view);

    // Where the year folder goes (made when a run writes); empty: the current directory.
    std::string OutputBase;
    // While another run holds the year folder: wait for it (the view shows that it waits, and
    // the grep's Cancel ends the wait), or give up at once.
    bool WaitForFolder = true;
    // Asked before a finished run replaces existing day files with other content; false writes
    // nothing. Unset: replace without asking.
    std::function<bool(const ReplaceSurvey&)> ConfirmReplace;
    // Called once when the run starts to wait for another (besides the view's status).
    std::function<void()> OnWaiting;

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
    // The year folder of yearText below OutputBase.
    std::string FolderOf(const std::string& yearText) const;

  private:
    struct WriteEnd;
    WriteEnd WriteUnderPolicy(const std::string& yearText, WritePolicy policy);

    TGrep& Grep;
    TRecordConverter& Converter;
    TConvertedTexts& ConvertedTexts;
    IConversionView& View;
    bool InProgress = false;
};
