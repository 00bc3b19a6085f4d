// The window's behaviour, for every window.
#include "presenter/WindowPresenter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "conversion/RunMessages.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/DayFolder.h"
#include "platform/Files.h"
#include "presenter/Guarded.h"
#include "presenter/OutputFolder.h"
#include "presenter/YearField.h"

namespace {

// Progress runs from 0 to ProgressScale; SetProgress(ProgressScale) shows the whole file as read.
constexpr int ProgressScale = 1000;  // thousandths of the file read

// The folder part of a path: "." for a bare name; the root stays a root.
std::string FolderOfFile(const std::string& path) {
    size_t separator = std::string::npos;
    for (size_t i = path.size(); i > 0; --i) {
        if (IsPathSeparator(path[i - 1])) {
            separator = i - 1;
            break;
        }
    }
    if (separator == std::string::npos) return ".";
    std::string folder = path.substr(0, separator);
    // The separator is kept when the folder would be empty or a drive: "/a.scd" gives "/", a drive
    // such as "C:" keeps its separator, and "dir/a.scd" gives "dir".
    if (folder.empty() || folder.back() == ':') folder += path[separator];
    return folder;
}

// Sets a value for the life of a scope.
template <typename T>
class TScopedValue {
  public:
    // std::exchange stores the new value and keeps the old one; the destructor puts the old value
    // back on every way out of the scope, exceptions included, and copying is forbidden so it is
    // restored only once.
    TScopedValue(T& variable, T value)
        : Variable(variable), Saved(std::exchange(variable, value)) {}
    ~TScopedValue() { Variable = Saved; }
    TScopedValue(const TScopedValue&) = delete;
    TScopedValue& operator=(const TScopedValue&) = delete;

  private:
    T& Variable;
    T Saved;
};

}  // namespace

// Each change becomes one line: year/MM/DD, the lines the day file had, the lines that would
// replace them and the lines that would be added. A year of 0 means the run's own year, yearText.
TQuestion ReplaceQuestion(const ReplaceSurvey& survey, const std::string& yearText) {
    std::string listing;
    for (const DayFileChange& change : survey.Changes) {
        char date[16];
        // "/MM/DD" with month and day below 100 needs 7 bytes, so 16 is enough.
        std::snprintf(date, sizeof date, "/%02d/%02d", change.Month, change.Day);
        // A run of every year names each day file's year.
        listing += (change.Year != 0 ? std::to_string(change.Year) : yearText) + date +
                   Utf8ToCp932("  ") + runmsg::Grouped(change.LinesBefore) +
                   Utf8ToCp932("行 → 置き換える: ") + runmsg::Grouped(change.LinesReplaced) +
                   Utf8ToCp932("行、追加する: ") + runmsg::Grouped(change.LinesMerged) +
                   Utf8ToCp932("行\n");
    }
    return TQuestion{runmsg::ReplaceQuestion(survey.Changed), "置き換える", "キャンセル",
                     "追加する", listing};
}

// nullptr for the third caption makes it a question of two answers.
TQuestion CloseMidRunQuestion() {
    return TQuestion{
        Utf8ToCp932("変換中です。中止して終了しますか？"), "中止して終了", "続ける", nullptr, {}};
}

TQuestion UndoQuestion(const std::string& folder) {
    return TQuestion{runmsg::UndoQuestion(folder), "元に戻す", "キャンセル", nullptr, {}};
}

// Needs at least one character before ".scd", compared without case, and that character must not
// be a separator: "A.SCD" is accepted, "dir/.scd" is not.
bool IsScdFileName(const std::string& name) {
    if (name.size() <= 4) return false;
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".scd" && !IsPathSeparator(name[name.size() - 5]);
}

// Converter gets a lambda that reads RunYear when it is called, so it sees the year SearchFile or
// UndoPressed fixed for the current run, not the one the field holds.
TWindowPresenter::TWindowPresenter(IWindowView& view)
    : View(view),
      Converter([this] { return RunYear; }, ConvertedTexts, RunView),
      Conversion(Grep, Converter, ConvertedTexts, RunView) {
    Grep.SetUseFuzzyCharDic(false);
    Grep.SetUseSynonymDic(false);
    // Conversion calls these back during a run: one to ask before day files are replaced, one to
    // mark the window as waiting for input.
    Conversion.ConfirmReplace = [this](const ReplaceSurvey& survey) {
        return ConfirmReplace(survey);
    };
    Conversion.OnWaiting = [this] { Current = WindowState::Waiting; };
    // The help file beside the program, or the bare name for the viewer to look for.
    std::string helpFile = ChangeFileExt(ExeName(), ".HLP");
    if (!FileExists(helpFile)) helpFile = ExtractFileName(helpFile);
    HelpFile() = helpFile;
}

void TWindowPresenter::SetStartFile(const std::string& fileName) {
    if (fileName.empty()) return;
    // The first file dialog opens in the given file's folder with that file selected; after a run
    // only the folder is kept (see ConvertFile).
    Start = TDialogStart{FolderOfFile(fileName), fileName};
}

void TWindowPresenter::ConvertPressed() {
    // While a search runs this button reads 中止 and stops it; InRun alone also covers the file
    // dialog and the end box, when no search runs.
    if (SearchInProgress) {
        StopPressed();
        return;
    }
    if (InRun) return;  // the dialog or the end box of a run is open: no second run
    Guarded([this] {
        if (CheckYearField()) ConvertFile(std::nullopt);
    });
}

void TWindowPresenter::StopPressed() {
    // Only raises the flag; the search notices it and unwinds. Outside a search it does nothing.
    if (SearchInProgress) Grep.Cancel = true;
}

void TWindowPresenter::HelpPressed() {
    Guarded([] { HelpCommand(HELP_FINDER, 0); });
}

bool TWindowPresenter::AcceptsDrop(const std::vector<std::string>& files) const {
    // A drop is taken only while nothing runs, and only a single .scd file.
    return !InRun && files.size() == 1 && IsScdFileName(files.front());
}

void TWindowPresenter::FileDropped(const std::string& fileName) {
    if (!InRun)
        Guarded([&] {
            // A dropped file skips the file dialog: ConvertFile gets its name.
            if (CheckYearField()) ConvertFile(fileName);
        });
}

void TWindowPresenter::YearFieldLeft() {
    Guarded([this] { CheckYearField(); });
}

void TWindowPresenter::YearTyped() {
    // Only a text that parses updates LastValidYear; the field is left as typed until
    // CheckYearField tidies it.
    if (std::optional<int> year = ParsedYear(View.YearText())) LastValidYear = *year;
}

bool TWindowPresenter::CheckYearField() {
    std::string text = View.YearText();
    if (std::optional<int> year = ParsedYear(text)) {
        LastValidYear = *year;
        // The field is rewritten only when its text differs from the year's decimal form.
        if (text != std::to_string(*year)) View.SetYearText(std::to_string(*year));
        return true;
    }
    // An unusable text is replaced by the last good year and the problem is shown; false makes the
    // caller start nothing.
    View.SetYearText(std::to_string(LastValidYear));
    View.ShowYearProblem(YearProblem(text, LastValidYear));
    return false;
}

void TWindowPresenter::Opened() {
    Guarded([this] {
        std::string remembered = View.RememberedOutputFolder();
        // A remembered folder that is gone is not forgotten: RememberOutputFolder is not called
        // here, so it is used again at a later start once it is back.
        if (IsExistingFolder(remembered)) {
            UseOutputFolder(remembered);
            return;
        }
        UseOutputFolder({});
        if (!remembered.empty()) View.ShowStatus(OutputFolderMissing(remembered));
    });
}

void TWindowPresenter::ChooseOutputFolderPressed() {
    if (InRun) return;  // a run writes into the folder it started with
    Guarded([this] {
        std::optional<std::string> chosen;
        {
            // No run starts while the dialog is open (a drop, a key): it would take the folder
            // the user is about to leave.
            TScopedValue<bool> busy(InRun, true);
            TScopedValue<WindowState> choosing(Current, WindowState::Choosing);
            chosen = View.ChooseFolder(OutputFolder());
        }
        // Runs after the dialog scope has restored InRun and the state.
        View.CloseLeftOverPopups();
        // A cancelled dialog (nullopt) or an empty choice keeps the current folder.
        if (!chosen || chosen->empty()) return;
        UseOutputFolder(*chosen);
        View.RememberOutputFolder(*chosen);
    });
}

std::string TWindowPresenter::OutputFolder() const {
    // Conversion.OutputBase is what runs write below; it may be empty or relative, and this turns
    // it into the full path the window shows.
    return ShownOutputFolder(Conversion.OutputBase);
}

void TWindowPresenter::UseOutputFolder(const std::string& folder) {
    Conversion.OutputBase = folder;
    View.ShowOutputFolder(OutputFolder());
}

// Returns whether the window may close at once. During a search the user is asked first; while a
// dialog or end box is open the close is only marked pending. RunScope or UndoScope closes the
// window once the run has unwound, and a repeated request is refused without asking again.
bool TWindowPresenter::CloseRequested() {
    if (!InRun) return true;
    if (ClosePending) return false;
    if (SearchInProgress && !Ask(CloseMidRunQuestion())) return false;
    // Stop the run; the window closes when it has unwound.
    StopPressed();
    ClosePending = true;
    return false;
}

void TWindowPresenter::ConvertFile(const std::optional<std::string>& dropped) {
    // InRun is on before any dialog opens; RunScope clears it, sets Idle and performs a pending
    // close on every way out, exceptions included.
    InRun = true;
    struct RunScope {
        TWindowPresenter& Presenter;
        ~RunScope() {
            Presenter.InRun = false;
            Presenter.Current = WindowState::Idle;
            if (std::exchange(Presenter.ClosePending, false)) Presenter.View.CloseWindow();
        }
    } scope{*this};

    Conversion.Begin();
    ShowRunView();
    std::optional<std::string> file = dropped;
    if (!file) {
        TScopedValue<WindowState> choosing(Current, WindowState::Choosing);
        file = View.ChooseFile(Start);
    }
    View.CloseLeftOverPopups();
    if (ClosePending) return;  // the window was closed meanwhile: it closes now
    // A cancelled file dialog ends the run with an information box, and nothing is read.
    if (!file) {
        Current = WindowState::Finished;
        View.ShowEndBox(TBoxMessage{BoxIcon::Information, runmsg::DialogCancelled(), {}, {}, {}});
        Conversion.End();
        ShowIdle();
        return;
    }
    // The next dialog opens where this file is.
    Start = TDialogStart{FolderOfFile(*file), {}};

    // The end box is left out when a close is pending, since the window closes as soon as RunScope
    // runs.
    RunOutcome outcome = SearchFile(*file);
    if (!ClosePending) ShowEndOfRun(outcome, *file);
    Conversion.End();
    ShowIdle();
}

void TWindowPresenter::ShowEndOfRun(const RunOutcome& outcome, const std::string& fileName) {
    TBoxMessage message = EndOfRunMessage(outcome);
    // For a failed run 詳細 lists the stopping lines followed by the untaken lines; otherwise the
    // listing is as EndOfRunMessage made it.
    if (outcome.Result == RunResult::Failed) message.Listing = StoppingLines(outcome);
    Current = WindowState::Finished;
    // Undo is offered only when some day file was created, replaced or merged.
    bool changed = outcome.Created + outcome.Replaced + outcome.Merged > 0;
    // A converted or empty run that skipped records of other years offers converting every year,
    // e.g. a 2024 run over a file that also holds 2023 records; changed tells that box whether to
    // offer Undo as well.
    bool otherYears =
        (outcome.Result == RunResult::Converted || outcome.Result == RunResult::NoData) &&
        !outcome.Untaken.OtherYears().empty();
    EndBoxAnswer answer = EndBoxAnswer::Close;
    if (otherYears) {
        answer = View.ShowEndBoxOfferingAllYears(message, changed);
    } else if (!changed) {
        View.ShowEndBox(message);
    } else if (View.ShowEndBoxOfferingUndo(message)) {
        answer = EndBoxAnswer::Undo;
    }
    // A close requested while the box was open wins over the user's answer.
    if (ClosePending) return;
    if (answer == EndBoxAnswer::AllYears) {
        ConvertAllYears(fileName);
    } else if (answer == EndBoxAnswer::Undo) {
        UndoLastRun();
    }
}

// A second search over the same file, for every year; RunYear is not changed here, since each day
// file names its own year (see ReplaceQuestion).
void TWindowPresenter::ConvertAllYears(const std::string& fileName) {
    Conversion.Begin();
    AllYearsOutcome outcome;
    Searching(fileName, [&] {
        outcome = Conversion.RunAllYears(fileName);
        // True tells Searching that the whole file was read, so the bar is shown full.
        return outcome.Result == RunResult::Converted || outcome.Result == RunResult::NoData;
    });
    if (ClosePending) return;
    Current = WindowState::Finished;
    View.ShowEndBox(AllYearsEndMessage(outcome));
}

// Uses the typed year when it parses, else the last good one, without touching the field.
bool TWindowPresenter::CanUndoLastRun() {
    if (InRun) return false;
    std::optional<int> year = ParsedYear(View.YearText());
    return Conversion.CanUndo(std::to_string(year ? *year : LastValidYear));
}

void TWindowPresenter::UndoPressed() {
    if (InRun) return;
    Guarded([this] {
        if (!CheckYearField()) return;
        // The same guard as in ConvertFile: InRun stays on while the question and the end box are
        // open, and UndoScope performs a pending close.
        InRun = true;
        struct UndoScope {
            TWindowPresenter& Presenter;
            ~UndoScope() {
                Presenter.InRun = false;
                Presenter.Current = WindowState::Idle;
                if (std::exchange(Presenter.ClosePending, false)) Presenter.View.CloseWindow();
            }
        } scope{*this};
        RunYear = std::to_string(LastValidYear);
        std::string folder = TDayFolder::PathOf(Conversion.FolderOf(RunYear));
        if (!Conversion.CanUndo(RunYear)) {
            Current = WindowState::Finished;
            View.ShowEndBox(
                TBoxMessage{BoxIcon::Information, runmsg::NothingToUndo(folder), {}, {}, {}});
            return;
        }
        // A close requested while the question was open cancels the undo.
        if (!Ask(UndoQuestion(folder)) || ClosePending) return;
        UndoLastRun();
    });
}

// Takes back the last run into the year folder of RunYear and says how that went.
void TWindowPresenter::UndoLastRun() {
    UndoOutcome undo = Conversion.Undo(RunYear);
    // Files the undo refused to touch make the box an error although the undo itself did not fail;
    // a folder is offered only when it did not fail.
    bool kept = !undo.Report.Refused.empty();
    Current = WindowState::Finished;
    View.ShowEndBox(TBoxMessage{undo.Failed || kept ? BoxIcon::Error : BoxIcon::Information,
                                undo.Message,
                                {},
                                undo.Failed ? std::string() : undo.Folder,
                                {}});
}

RunOutcome TWindowPresenter::SearchFile(const std::string& fileName) {
    // The year of the whole run, whatever is typed into the field meanwhile.
    CheckYearField();  // the dialog was open: the field may hold something else by now
    // RunYear is fixed here, so Converter and ConfirmReplace see one year for the whole run.
    RunYear = std::to_string(LastValidYear);
    RunOutcome outcome;
    Searching(fileName, [&] {
        outcome = Conversion.Search(fileName, RunYear);
        return outcome.Result == RunResult::Converted || outcome.Result == RunResult::NoData;
    });
    return outcome;
}

void TWindowPresenter::Searching(const std::string& fileName, const std::function<bool()>& search) {
    // A file whose size is not above zero, an empty regular file included, gets the busy bar.
    RunFileSize = RegularFileSize(fileName);
    RunBytesShown = 0;
    // A pipe or a device: how much is left is unknown.
    SetShape(RunFileSize > 0 ? ProgressShape::Thousandths : ProgressShape::Busy);
    View.SetProgress(0);

    // The current hook is taken out to be chained: the new hook calls RunTick, which calls the
    // previous one after its own work. SearchScope puts both hooks back on every way out.
    std::function<void()> previous = SetProcessMessagesHook(nullptr);
    SetProcessMessagesHook([this, previous] { RunTick(previous); });
    // An input that makes the run wait (a FIFO nobody writes to yet, a quiet pipe) lets the
    // window's events through while it waits, and 中止 or closing the window ends the wait.
    std::function<bool()> previousCheck =
        SetReadStopCheck([this] { return static_cast<bool>(Grep.Cancel) || ClosePending; });
    struct SearchScope {
        TWindowPresenter& Presenter;
        std::function<void()> Previous;
        std::function<bool()> PreviousCheck;
        ~SearchScope() {
            SetProcessMessagesHook(Previous);
            SetReadStopCheck(PreviousCheck);
            // Even when the search throws, SearchInProgress is cleared and the button reads ファイル変換
            // again.
            Presenter.SearchInProgress = false;
            Presenter.View.SetConvertButton(ConvertCaption, ConvertTip);
        }
    } scope{*this, previous, previousCheck};
    Grep.Cancel = false;  // a stop of the run before is not one of this run
    SearchInProgress = true;
    Current = WindowState::Running;
    View.SetConvertButton(StopCaption, StopTip);
    RunView.Restart();

    // On success the bar is forced full, even when it showed busy because the size was unknown.
    if (search()) {
        SetShape(ProgressShape::Thousandths);  // the whole file was read
        RunBytesShown = RunFileSize;
        View.SetProgress(ProgressScale);
    }
    ShowRunView();
}

std::string TWindowPresenter::StoppingLines(const RunOutcome& outcome) {
    std::string listing;
    for (const LineProblem& problem : outcome.StoppingLines) {
        // Each stopping line: its number and reason, then the line itself in 「」 on the next line,
        // indented by a full-width space.
        listing += runmsg::Grouped(problem.LineNo) + Utf8ToCp932("行目: ") + problem.Reason +
                   Utf8ToCp932("\n　「") + problem.Line + Utf8ToCp932("」\n");
    }
    return listing + UntakenListing(outcome.Untaken, RunYear);
}

ReplaceAnswer TWindowPresenter::ConfirmReplace(const ReplaceSurvey& survey) {
    // A window closed while it asked stops the run: nothing is replaced then.
    if (ClosePending) return ReplaceAnswer::Cancel;
    QuestionAnswer answer;
    {
        TScopedValue<WindowState> asking(Current, WindowState::Asking);
        answer = View.AskOfThree(ReplaceQuestion(survey, RunYear));
    }
    // A close requested during the question cancels; the middle answer merges, the remaining one
    // replaces.
    if (ClosePending || answer == QuestionAnswer::No) return ReplaceAnswer::Cancel;
    return answer == QuestionAnswer::Middle ? ReplaceAnswer::Merge : ReplaceAnswer::Replace;
}

bool TWindowPresenter::Ask(const TQuestion& question) {
    TScopedValue<WindowState> asking(Current, WindowState::Asking);
    return View.Ask(question);
}

void TWindowPresenter::RunTick(const std::function<void()>& previous) {
    // Throttled by RunView.Due: when it is not due, neither this window's update nor the previous
    // hook runs.
    if (!RunView.Due()) return;
    ShowRunView();
    View.LetEventsThrough();
    if (previous) previous();
}

void TWindowPresenter::ShowRunView() {
    // The conversion's status text is CP932; the view gets it as UTF-8.
    if (std::optional<std::string_view> status = RunView.TakeStatus())
        View.ShowStatus(Cp932ToUtf8(std::string(*status)));
    if (SearchInProgress && RunFileSize > 0) {
        // std::max keeps the bar from moving back when BytesRead reports less than was shown
        // before.
        RunBytesShown = std::max(RunBytesShown, Grep.BytesRead());
        View.SetProgress(ThousandthsRead(RunBytesShown, RunFileSize));
    }
}

void TWindowPresenter::ShowIdle() {
    ShowRunView();
    // A thousandths bar keeps its shape and drops to zero; a busy bar becomes empty.
    if (Shape != ProgressShape::Thousandths) SetShape(ProgressShape::Empty);  // no busy bar now
    View.SetProgress(0);
}

void TWindowPresenter::SetShape(ProgressShape shape) {
    // Shape is remembered so that ShowIdle can tell which bar is showing.
    Shape = shape;
    View.SetProgressShape(shape);
}
