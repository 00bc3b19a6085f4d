// TWindowPresenter: the converter window's behaviour without its drawing, shared by the Qt and
// the Win32 window. It owns the conversion run and decides what the window shows and asks; the
// window (IWindowView) draws, shows the dialogs and turns the user's clicks and keys into calls
// of the handlers below.
//
// A run starts from the convert button's file dialog or from a .scd file dropped onto the window
// and takes the year from the field once, as it starts: a checked year (YearField.h), never the
// raw text - a field that holds no year goes back to its last one, says why, and no run starts.
// While the file is searched the convert button reads 「中止」 and, like Esc, stops the run; the
// status list shows the latest record converted and the progress bar the share of the file read.
// Both are refreshed on a clock (TPacedView), and the window's events are let through on the same
// clock, never per record: the search runs on the window's own thread through
// platform/Application.h's ProcessMessages hook, so the window moves and answers within a tenth of
// a second while the run goes at the search's own speed, and no state is shared between threads.
//
// Before a finished run changes existing day files, the presenter asks (置き換える, 追加する or
// キャンセル, 「詳細」 listing them) while the run holds the folder's lock; the end box of a run
// that changed day files offers 「元に戻す」, which takes the run back, and so does the window's
// menu afterwards for the last run into the field's year folder. While another run writes
// into the year folder, the status list says that the run waits (state Waiting) and 「中止」 ends
// the wait. A second run never starts while one is in progress. Closing the window during a search
// asks whether to stop it; stopping writes only day files that did not exist, and the window closes
// once the run has unwound, so the run never uses a destroyed window. A failed run's box offers the
// list of every line that would stop the run. When the file holds records of other years, the end
// box offers 「すべての年を変換」 (after a run that found none of the chosen year too): the run of
// every year (TConversionRun::RunAllYears) with the same question, its changes summed over the
// years and 「詳細」 listing each year's day files. Every run writes below the output folder
// (OutputFolder.h), which the window shows and the user may change between runs; the view
// remembers it between starts. No exception leaves a handler (Guarded). Tested by
// presenter_test with a fake view, and through the Qt window by window_run_test.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversion/ConversionRun.h"
#include "conversion/ConvertedTexts.h"
#include "conversion/PacedView.h"
#include "conversion/RecordConverter.h"
#include "grep/Grep.h"
#include "presenter/WindowView.h"
#include "presenter/YearField.h"

enum class WindowState {
    Idle,      // nothing in progress
    Choosing,  // the file dialog is open
    Running,   // the file is searched
    Waiting,   // another run writes into the year folder; this one waits for it
    Asking,    // a question is open (replace, or close mid-run)
    Finished,  // the end box is open
};

// The convert button's two faces.
inline constexpr const char* ConvertCaption = "ﾌｧｲﾙ変換";
inline constexpr const char* ConvertTip = "変換したいファイル選択・実行";
inline constexpr const char* StopCaption = "中止";
inline constexpr const char* StopTip = "変換を中止（Esc）";

// The window's menu item that takes the last run back.
inline constexpr const char* UndoMenuCaption = "最後の変換を元に戻す";

// The questions the window asks.
// Before a run changes existing day files: 置き換える / 追加する / キャンセル, with the list of the
// day files that change (date, lines before and after) for 「詳細」.
TQuestion ReplaceQuestion(const ReplaceSurvey& survey, const std::string& yearText);
TQuestion CloseMidRunQuestion();
// Before 「元に戻す」 takes back the last run into a year folder.
TQuestion UndoQuestion(const std::string& folder);

// Whether name is a file the window converts when it is dropped: a .scd file (any case).
bool IsScdFileName(const std::string& name);

class TWindowPresenter {
  public:
    // The view must outlive the presenter; it is not called before the first handler.
    explicit TWindowPresenter(IWindowView& view);
    TWindowPresenter(const TWindowPresenter&) = delete;
    TWindowPresenter& operator=(const TWindowPresenter&) = delete;

    // Both dictionary switches off; the run sets OnMatch to the record conversion while it
    // searches, and Cancel stops it.
    TGrep Grep{nullptr};
    TConvertedTexts ConvertedTexts;
    // What a run shows, and when; tests step its clock.
    TPacedView RunView;
    // The run itself: where the year folder goes (OutputBase), whether to wait for another run.
    TConversionRun& Run() { return Conversion; }

    WindowState State() const { return Current; }
    bool RunInProgress() const { return InRun; }
    bool Searching() const { return SearchInProgress; }

    // A file named on the command line: the file dialog starts at it, selected, until a file
    // has been chosen.
    void SetStartFile(const std::string& fileName);
    const TDialogStart& DialogStart() const { return Start; }

    // The convert button: converts a file, or stops the search in progress.
    void ConvertPressed();
    // 「中止」 and Esc: stops the search in progress; the run then ends as stopped.
    void StopPressed();
    // ﾍﾙﾌﾟ and F1: the help's topics (platform/Application.h's help command).
    void HelpPressed();
    // Whether a drop of these files would be taken: one .scd file, no run in progress.
    bool AcceptsDrop(const std::vector<std::string>& files) const;
    // Converts a dropped file (once the drop is over, so the program it came from is not kept
    // waiting for the whole run); nothing while a run is in progress.
    void FileDropped(const std::string& fileName);
    // The year field lost the focus: a year stays (as four ASCII digits), any other text goes
    // back to the last year, and the field says why.
    void YearFieldLeft();
    // The field's text changed (typed, pasted, stepped): a year becomes the one to go back to.
    void YearTyped();
    // The year every run takes now: the field's, once checked.
    int LastYear() const { return LastValidYear; }

    // The window is shown: it shows the output folder, the one remembered from the last start
    // or, when none is or it is gone, the current directory (the status list says so then).
    void Opened();
    // The folder button: the folder dialog; the chosen folder is where every run writes from
    // now on, and is remembered. Nothing while a run is in progress, and no run starts while
    // the dialog is open.
    void ChooseOutputFolderPressed();
    // The output folder as shown (a full path).
    std::string OutputFolder() const;

    // 「元に戻す」 later, from the window's menu: whether the year folder of the field's year
    // holds a run to take back (the menu item is enabled only then), and taking it back after
    // asking; the box then says what was put back and names each day file kept because it
    // changed since. Nothing while a run is in progress.
    bool CanUndoLastRun();
    void UndoPressed();

    // The window is asked to close (its close box, 終了): true when it may close now. During a
    // run it asks (while searching) and stops the run; the view's CloseWindow follows once the
    // run has unwound.
    bool CloseRequested();

  private:
    void ConvertFile(const std::optional<std::string>& dropped);
    void UseOutputFolder(const std::string& folder);
    RunOutcome SearchFile(const std::string& fileName);
    void ConvertAllYears(const std::string& fileName);
    // Runs search with the progress, the 中止 button and the window's clock of a run; search
    // returns whether it read the whole file.
    void Searching(const std::string& fileName, const std::function<bool()>& search);
    bool CheckYearField();
    std::string StoppingLines(const RunOutcome& outcome);
    ReplaceAnswer ConfirmReplace(const ReplaceSurvey& survey);
    bool Ask(const TQuestion& question);
    void ShowEndOfRun(const RunOutcome& outcome, const std::string& fileName);
    void UndoLastRun();
    void RunTick(const std::function<void()>& previous);
    void ShowRunView();
    void ShowIdle();
    void SetShape(ProgressShape shape);

    IWindowView& View;
    TRecordConverter Converter;
    TConversionRun Conversion;
    WindowState Current = WindowState::Idle;
    bool InRun = false;
    bool SearchInProgress = false;
    bool ClosePending = false;
    std::string RunYear;            // CP932: the year of the run in progress, taken as it started
    int LastValidYear = FirstYear;  // the field's last year from 1900 to 2100
    uint64_t RunFileSize = 0;
    uint64_t RunBytesShown = 0;
    ProgressShape Shape = ProgressShape::Empty;
    TDialogStart Start;
};
