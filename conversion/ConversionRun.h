// TConversionRun is the convert button's work without the window: search the chosen schedule
// file for the year, convert every record found, and write the day files at the end. The window,
// scdconv and the tests drive it; the window adds the file dialog and the message boxes.
//
// A run goes through phases, each with one job:
//   1. examine the input: a name that cannot be opened (a folder included) is refused;
//   2. search into memory: every record through TRecordConverter into TConvertedTexts; nothing
//      is written while the file is read. The same read decides whether the input is saved as
//      UTF-8, which refuses it with nothing made or written, a file or a stream alike. After a
//      record line that stops the run the search goes on as a check, so that the end of the
//      run names every such line;
//   3. decide: only a run that read its file to the end goes on; one that stopped (a failing
//      record, a read error, out of memory, a cancel, a signal) changes nothing and says so;
//   4. open and lock the year folder (made only now), waiting while another run writes into it;
//      take back what a killed run left half done (FolderTransaction.h's Recover);
//   5. survey the existing day files, holding the lock, and ask (ConfirmReplace) before any
//      changes: what is replaced or merged is exactly what the user was told;
//   6. prepare every new content in a temporary file (a stop is honoured between two files,
//      and the window's events are let through), then commit them in one short, journaled step
//      that Undo can take back; a failure or a stop before the commit changes nothing;
//   7. say how the run ended, with every figure.
//
// Check runs the same search without making or writing anything and lists every line that would
// stop a run, the warnings, what a run would replace or merge, and a day file's name that a run
// could not write (a folder stands there).
// Tested by conversion_run_test and existing_day_files_test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "conversion/ConversionView.h"
#include "conversion/ConvertedTexts.h"
#include "conversion/FolderTransaction.h"
#include "conversion/RecordConverter.h"
#include "conversion/WritePolicy.h"
#include "grep/Grep.h"
#include "platform/FolderLock.h"

enum class RunResult { Converted, NoData, Failed, Cancelled };

// The answers to the question before a run changes existing day files.
enum class ReplaceAnswer { Replace, Merge, Cancel };

// How taking back the last run ended.
struct UndoOutcome {
    bool Done = false;     // a run was taken back (perhaps with some files refused)
    bool Failed = false;   // the folder could not be used or changed
    bool Missing = false;  // there is no year folder
    std::string Message;   // CP932
    TFolderTransaction::UndoReport Report;
    std::string Folder;
};

// How a run ended, for the message box and the window's display.
struct RunOutcome {
    RunResult Result = RunResult::NoData;
    std::string Message;         // CP932, for the message box
    std::string Year;            // the year text of the run
    int64_t Count = 0;           // records of the run now in their day files
    int64_t DayFiles = 0;        // day files that hold them
    int64_t Created = 0;         // day files that did not exist before
    int64_t Replaced = 0;        // existing day files given other content
    int64_t Merged = 0;          // existing day files that gained lines of the run
    int64_t Recovered = 0;       // day files an earlier, cut off run had changed, put back first
    int64_t OtherYearLines = 0;  // lines that are records of other years
    int64_t NoTabLines = 0;      // record lines without a TAB (warnings)
    std::vector<LineProblem> Warnings;  // the first of them
    TUntakenLines Untaken;  // every record-looking line not taken (or without its text), by reason
    std::string Folder;     // the year folder written into, as it is now; empty when none
    // A run stopped by a record line: every such line of the file, in file order (the run read
    // on to the end as a check does).
    std::vector<LineProblem> StoppingLines;
};

// How a run of every year the file holds (RunAllYears) ended: each year converted, as its own
// run would say it, and the lines no year takes, once for the file.
struct AllYearsOutcome {
    RunResult Result = RunResult::NoData;
    std::string Message;            // CP932, for the message box
    std::vector<RunOutcome> Years;  // each year converted, ascending; figures as a run of it
    TUntakenLines Untaken;          // record-looking lines no year takes, or without their text
    int64_t Records() const;        // of all years
};

// What a run of the file would do.
struct CheckReport {
    std::string Year;  // the year text of the check
    int64_t Records = 0;
    int64_t DayFiles = 0;
    int64_t OtherYearLines = 0;
    int64_t NoTabLines = 0;
    ReplaceSurvey Replace;              // existing day files a run would replace or merge
    std::vector<LineProblem> Problems;  // every line that would stop the run, in file order
    std::vector<LineProblem> Warnings;  // record lines without a TAB, in file order
    TUntakenLines Untaken;              // every record-looking line not taken, by reason
    std::string FileProblem;  // CP932: why the run would fail as a whole (file, folder); or empty
    bool Searched = false;    // the file was searched (it was not refused beforehand)
    bool Cancelled = false;   // the check was stopped: the figures cover the part read
};

// What a run of every year would do: a report for each year it would convert (Untaken, Searched
// and Cancelled of these are left empty), and the lines no year takes.
struct AllYearsCheck {
    std::vector<CheckReport> Years;
    TUntakenLines Untaken;
    std::string FileProblem;  // CP932: why the whole run would fail (the file); or empty
    bool Searched = false;
    bool Cancelled = false;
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
    // Replace (the default) or merge existing day files that get other content.
    WritePolicy Policy = WritePolicy::Replace;
    // Asked, holding the folder's lock, before a finished run changes existing day files: the
    // answer replaces, merges, or writes nothing. Unset: Policy without asking.
    std::function<ReplaceAnswer(const ReplaceSurvey&)> ConfirmReplace;
    // Called once when the run starts to wait for another (besides the view's status).
    std::function<void()> OnWaiting;
    // The lines without the year text are screened by their first bytes before the search hands
    // them over (TOtherLines::Screen); tests turn it off to compare with every line handed over.
    bool ScreenOtherLines = true;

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

    // In one read of the file, the run of every year 1900..2100 the file holds records of
    // (YearsConverter.h), each into its own year folder, all or nothing: every year folder is
    // locked, surveyed (one question, ConfirmReplace, for all of them) and prepared before the
    // first is committed; a stop or a failure before the commits changes no folder, and a failure
    // while one year commits takes back the years committed before it.
    AllYearsOutcome RunAllYears(const std::string& fileName);
    // The same read, writing nothing: each year's report as Check gives it.
    AllYearsCheck CheckAllYears(const std::string& fileName);

    // Takes back the last run into the year folder of yearText below OutputBase (holding its
    // lock, waiting as a run does).
    UndoOutcome Undo(const std::string& yearText);
    // Takes back what a run killed while it committed left half done (every run does that first
    // anyway); Done and the message say what it did.
    UndoOutcome Recover(const std::string& yearText);
    // Whether the year folder holds a run that Undo can take back.
    bool CanUndo(const std::string& yearText) const;

    bool Running() const { return InProgress; }
    // The year folder of yearText below OutputBase.
    std::string FolderOf(const std::string& yearText) const;

  private:
    struct WriteEnd;
    WriteEnd WriteDays(const std::string& yearText);
    struct YearFolder;
    WriteEnd WriteAllYears(std::vector<YearFolder>& folders);
    TFolderLock::WaitHooks LockHooks(bool& waited);
    void SurveyForCheck(CheckReport& report, const TConvertedTexts& texts);
    bool StopWanted();
    UndoOutcome InLockedFolder(const std::string& yearText,
                               const std::function<void(TDayFolder&, UndoOutcome&)>& work);

    TGrep& Grep;
    TRecordConverter& Converter;
    TConvertedTexts& ConvertedTexts;
    IConversionView& View;
    bool InProgress = false;
    int64_t LinesRead = 0;  // by the run's search, for a message when memory runs out later
};
