// scdconv: converts a version 0.75 schedule file without the window.
//
//   scdconv [--year YEAR | --all-years] [-C DIR] [--check [--list]] [--merge] [--no-wait] [--]
//           FILE.scd
//   scdconv --undo | --recover [--year YEAR] [-C DIR] [--no-wait]
//
// Every record of the year becomes DIR/YEAR/SCDyyyymmdd.dat (DIR: the current directory unless
// -C is given; it is made when something is about to be written). YEAR is four digits from 1900
// to 2100, 1996 unless given. Progress goes to stderr when it is a terminal; the end message to
// stdout, a failure to stderr. SIGINT, SIGTERM and SIGHUP (on Windows Ctrl-C, Ctrl-Break and
// closing the console; platform/StopRequests.h) stop the run like the window's cancel, even
// while a read waits on a FIFO, a pipe or a terminal, or while the day files are prepared: no
// day file is changed, and the exit status is 128 + the signal's number. A finished run prints
// its figures after the end message. --check reads the file and reports what a run would do
// without writing anything; --undo takes the last run into the year folder back; --recover only
// takes back what a run that was killed while it committed left half done (every run does that
// first anyway). --list adds to --check every record-looking line that is not converted, with
// its reason (conversion/UntakenLines.h). --all-years converts (or checks) every year the file
// holds records of in one read, each into its own year folder, all or nothing
// (conversion/YearsConverter.h); its figures are printed year by year.
#include <chrono>
#include <string>

#include "cli/ToolSupport.h"
#include "conversion/ConversionRun.h"
#include "conversion/MessageLanguage.h"
#include "conversion/PacedView.h"
#include "conversion/RunMessages.h"
#include "platform/Application.h"
#include "platform/Arguments.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "platform/StandardStreams.h"
#include "platform/StopRequests.h"
#include "platform/SystemErrors.h"
#include "platform/Translate.h"
#include "platform/Version.h"

namespace {

constexpr int ExitConverted = 0;
constexpr int ExitNoData = 1;
constexpr int ExitError = 2;
constexpr int ExitInterrupted = 130;  // a stop that came from no request: as Ctrl-C

const char* const Usage =
    N_("usage: scdconv [--year YEAR | --all-years] [-C DIR] [--check [--list]] [--merge]\n"
       "              [--no-wait] [--] FILE.scd\n"
       "       scdconv --undo | --recover [--year YEAR] [-C DIR] [--no-wait]\n"
       "       scdconv --help | --version\n");

const char* const Help =
    N_("\n"
       "Converts the records of one year of a version 0.75 schedule file (Shift_JIS text,\n"
       "lines \"month/day[/year]<TAB>text\") into one file per day, DIR/YEAR/SCDyyyymmdd.dat,\n"
       "holding the day's record texts, each followed by CR LF.\n"
       "\n"
       "  --year YEAR  the year to convert: four digits from 1900 to 2100 (default 1996)\n"
       "  --all-years  convert every year from 1900 to 2100 that the file holds records of,\n"
       "               in one read, each into its own year folder, all or nothing\n"
       "  -C DIR       write below DIR instead of the current directory (made when missing)\n"
       "  --check      read FILE and report what a conversion would do: the records of the\n"
       "               year, the day files, the lines of other years, every line that\n"
       "               would stop it, the record lines without a TAB, and the existing\n"
       "               day files it would replace or merge; nothing is written\n"
       "  --merge      keep the lines of existing day files and add the lines of the\n"
       "               conversion they do not hold, instead of replacing them\n"
       "  --undo       take back the last conversion into the year folder (the last 10\n"
       "               can be taken back one after another); a day file changed since is\n"
       "               kept and named\n"
       "  --recover    take back a conversion that was cut off while it moved its day\n"
       "               files into place (every conversion does this first by itself)\n"
       "  --list       with --check: list every line that looks like a record but is\n"
       "               not converted (another year, no four-digit year, a full-width or\n"
       "               two-digit year, a date written year first), with its number\n"
       "  --no-wait    fail at once when another conversion is writing into the year\n"
       "               folder, instead of waiting for it to end\n"
       "  --help       show this help and exit\n"
       "  --version    show the version and exit\n"
       "\n"
       "A line whose date has a third piece naming another year (12/24/1997, 12/24/97) is\n"
       "skipped. A date that is not a number, or not a day of the calendar, stops the\n"
       "conversion at that line. A file saved as UTF-8 (even with a few invalid bytes) is\n"
       "refused. Day files are written at the end, all of them in one step: a conversion\n"
       "that does not finish (a bad line, a read error, a signal, memory, a full disk)\n"
       "changes no day file. A day file that already holds the same content is not\n"
       "written again. One conversion at a time writes into a year folder. What a\n"
       "conversion replaced is kept in the hidden folder YEAR/.scdconv-runs for --undo;\n"
       "delete that folder to free its room.\n"
       "\n"
       "Exit status: 0 records converted (--check: a conversion would succeed); 1 no record\n"
       "of the year; 2 usage error, refused file or failed conversion (--check: a line or\n"
       "the file would fail; --no-wait: the folder is busy); 130, 129 or 143 stopped by\n"
       "SIGINT (Ctrl-C), SIGHUP or SIGTERM (on Windows: 130 Ctrl-C, 143 Ctrl-Break or\n"
       "closing the console).\n");

// The exit status of a stopped run or check.
int StoppedStatus() {
    int status = StopExitStatus();
    return status != 0 ? status : ExitInterrupted;
}

int UsageError(const std::string& message) {
    WriteErr("scdconv: " + message + "\n" + _(Usage));
    return ExitError;
}

// Four ASCII digits from 1900 to 2100, nothing else.
bool IsYear(const std::string& text) {
    if (text.size() != 4) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    int value = std::stoi(text);
    return value >= 1900 && value <= 2100;
}

// Progress on a terminal: records converted and the share of the file read, on one line.
class TerminalView : public IConversionView {
  public:
    TerminalView(bool enabled, const TGrep& grep, uint64_t fileSize)
        : Enabled(enabled), Grep(grep), FileSize(fileSize) {}

    // Ends the progress line, so that what follows starts on a line of its own; wholeFile: the
    // search read the file to its end. Raises EOutputError when stderr failed on the way.
    void Finish(bool wholeFile) {
        if (Shown && !Broken) {
            if (wholeFile) LastBytes = FileSize;
            Show(true);
            Put("\n");
        }
        if (Broken) throw EOutputError(Substitute(_("cannot write to %1"), {_("standard error")}));
    }
    void SetStatusText(std::string_view) override {}
    void ClearStatus() override {}
    // The figure shows with the next message turn (before every record): no second clock read.
    void SetProgressRange(int64_t max) override { Records = max; }
    void SetProgressPosition(int64_t) override {}

    // Called while the reader lets messages run: after every block and before every line.
    void Show(bool force) {
        if (!Enabled || Broken) return;
        auto now = std::chrono::steady_clock::now();
        if (!force && Shown && now - LastShown < std::chrono::milliseconds(100)) return;
        // BytesRead is 0 between searches: keep the last figure seen.
        LastBytes = std::max(LastBytes, Grep.BytesRead());
        int thousandths = ThousandthsRead(LastBytes, FileSize);
        int percent = thousandths < 0 ? 100 : thousandths / 10;
        Put("\r" + Substitute(_("%1 records converted, %2%% of the file read"),
                              {std::to_string(Records), std::to_string(percent)}));
        Shown = true;
        LastShown = now;
    }

  private:
    // A failing stderr must not end the search from inside it: remember and report at the end.
    void Put(const std::string& text) {
        try {
            WriteErr(text);
            int error = 0;
            if (!FlushStandard(StandardStream::Error, error)) Broken = true;
        } catch (const EOutputError&) {
            Broken = true;
        }
    }

    bool Enabled;
    const TGrep& Grep;
    uint64_t FileSize;
    uint64_t LastBytes = 0;
    int64_t Records = 0;
    bool Shown = false;
    bool Broken = false;
    std::chrono::steady_clock::time_point LastShown;
};

struct Options {
    std::string Year = "1996";
    std::string Dir;
    bool DirGiven = false;
    std::string File;
    bool Check = false;
    bool Merge = false;
    bool Undo = false;
    bool Recover = false;
    bool List = false;
    bool NoWait = false;
    bool AllYears = false;
    bool YearGiven = false;
};

// One line of the check: the line that would stop the conversion or draw a warning.
std::string ProblemLine(const LineProblem& problem, bool warning) {
    const char* format = warning ? _("line %1: warning: %2: \"%3\"") : _("line %1: %2: \"%3\"");
    return Substitute(format, {std::to_string(problem.LineNo), Cp932ToUtf8(problem.Reason),
                               Cp932ToUtf8(problem.Line)}) +
           "\n";
}

// The figures of the check.
std::string CheckFigures(const CheckReport& report, const std::string& year) {
    const char* format =
        report.Cancelled
            ? _("%1: records to convert: %2, day files: %3, lines of other years: %4 (so far)")
            : _("%1: records to convert: %2, day files: %3, lines of other years: %4");
    return Substitute(format,
                      {year, std::to_string(report.Records), std::to_string(report.DayFiles),
                       std::to_string(report.OtherYearLines)}) +
           "\n";
}

// The counts of the record-looking lines not converted for the reasons that have no line of
// their own among the figures (other years and lines without a TAB have, but for a run of every
// year: everyReason), then the other years the file holds records of.
void PrintUntakenCounts(const TUntakenLines& untaken, bool everyReason = false) {
    for (UntakenReason reason : AllUntakenReasons) {
        if (!everyReason && (reason == UntakenReason::OtherYear || reason == UntakenReason::NoTab))
            continue;
        if (untaken.Count(reason) > 0)
            WriteOut(Cp932ToUtf8(runmsg::UntakenCount(reason, untaken.Count(reason))) + "\n");
    }
    if (!untaken.OtherYears().empty())
        WriteOut(Substitute(_("other years in the file (records): %1"),
                            {Cp932ToUtf8(runmsg::OtherYearsList(untaken.OtherYears()))}) +
                 "\n");
}

// --check --list: every record-looking line not converted (those without a TAB are listed as
// warnings already).
void PrintUntakenLines(const TUntakenLines& untaken, const std::string& year) {
    for (const UntakenLine& line : untaken.Listed()) {
        if (line.Reason == UntakenReason::NoTab) continue;
        WriteOut(Cp932ToUtf8(runmsg::UntakenListingLine(line, year)) + "\n");
    }
    if (untaken.Total() > static_cast<int64_t>(untaken.Listed().size()))
        WriteOut(Substitute(_("(only the first %1 lines are listed)"),
                            {std::to_string(untaken.Listed().size())}) +
                 "\n");
}

// What a run would do to existing day files, when it would change any.
void PrintWouldChange(const CheckReport& report, bool merge) {
    int64_t changing = merge ? report.Replace.MergeChanged : report.Replace.Changed;
    if (changing == 0) return;
    const char* format =
        merge ? (changing == 1 ? _("would add lines to %1 existing day file")
                               : _("would add lines to %1 existing day files"))
              : (changing == 1 ? _("would replace %1 existing day file with other content")
                               : _("would replace %1 existing day files with other content"));
    WriteOut(Substitute(format, {std::to_string(changing)}) + "\n");
}

int PrintCheck(const CheckReport& report, const std::string& year, bool merge, bool list) {
    if (!report.Searched) {
        WriteErr("scdconv: " + Cp932ToUtf8(report.FileProblem) + "\n");
        return ExitError;
    }
    for (const LineProblem& problem : report.Problems) WriteOut(ProblemLine(problem, false));
    for (const LineProblem& warning : report.Warnings) WriteOut(ProblemLine(warning, true));
    if (list) PrintUntakenLines(report.Untaken, year);
    WriteOut(CheckFigures(report, year));
    PrintUntakenCounts(report.Untaken);
    if (report.NoTabLines > 0)
        WriteOut(Substitute(_("lines without a TAB: %1 (warning)"),
                            {std::to_string(report.NoTabLines)}) +
                 "\n");
    PrintWouldChange(report, merge);
    if (report.Cancelled) {
        WriteErr(std::string("scdconv: ") + _("the check was stopped") + "\n");
        return StoppedStatus();
    }
    if (!report.FileProblem.empty()) {
        WriteErr("scdconv: " + Cp932ToUtf8(report.FileProblem) + "\n");
        return ExitError;
    }
    if (!report.Problems.empty()) return ExitError;
    return report.Records > 0 ? ExitConverted : ExitNoData;
}

// --check --all-years: each year as a check of it says it (its figures without the other years'
// lines, which are converted too), then the lines no year takes, once for the file.
int PrintAllYearsCheck(const AllYearsCheck& report, bool merge, bool list) {
    if (!report.Searched) {
        WriteErr("scdconv: " + Cp932ToUtf8(report.FileProblem) + "\n");
        return ExitError;
    }
    bool fails = false;
    for (const CheckReport& year : report.Years) {
        for (const LineProblem& problem : year.Problems) WriteOut(ProblemLine(problem, false));
        for (const LineProblem& warning : year.Warnings) WriteOut(ProblemLine(warning, true));
        // The day files it would create; those it would replace or merge follow.
        const char* format = report.Cancelled
                                 ? _("%1: records to convert: %2, day files: %3 (new: %4) (so far)")
                                 : _("%1: records to convert: %2, day files: %3 (new: %4)");
        WriteOut(Substitute(format,
                            {year.Year, std::to_string(year.Records), std::to_string(year.DayFiles),
                             std::to_string(year.DayFiles - year.Replace.Existing)}) +
                 "\n");
        PrintWouldChange(year, merge);
        if (!year.FileProblem.empty()) WriteErr("scdconv: " + Cp932ToUtf8(year.FileProblem) + "\n");
        fails = fails || !year.Problems.empty() || !year.FileProblem.empty();
    }
    // The reasons' advice names a year as an example: the file's first, or the default one.
    if (list)
        PrintUntakenLines(report.Untaken, report.Years.empty() ? "1996" : report.Years[0].Year);
    PrintUntakenCounts(report.Untaken, true);
    if (report.Cancelled) {
        WriteErr(std::string("scdconv: ") + _("the check was stopped") + "\n");
        return StoppedStatus();
    }
    if (!report.FileProblem.empty()) {
        WriteErr("scdconv: " + Cp932ToUtf8(report.FileProblem) + "\n");
        return ExitError;
    }
    if (fails) return ExitError;
    return report.Years.empty() ? ExitNoData : ExitConverted;
}

// One line of the figures: the singular or the plural sentence, with the count grouped.
std::string Counted(int64_t count, const char* one, const char* many) {
    return Substitute(count == 1 ? _(one) : _(many), {runmsg::Grouped(count)}) + "\n";
}

// What a finished run did, as the window's end box tells it.
std::string RunSummary(const RunOutcome& outcome) {
    std::string text;
    text += Counted(outcome.Count, N_("%1 record converted"), N_("%1 records converted"));
    if (outcome.Created > 0)
        text += Counted(outcome.Created, N_("%1 day file created"), N_("%1 day files created"));
    if (outcome.Replaced > 0)
        text += Counted(outcome.Replaced, N_("%1 day file replaced"), N_("%1 day files replaced"));
    if (outcome.Merged > 0)
        text += Counted(outcome.Merged, N_("%1 day file given more lines"),
                        N_("%1 day files given more lines"));
    int64_t unchanged = outcome.DayFiles - outcome.Created - outcome.Replaced - outcome.Merged;
    if (unchanged > 0)
        text += Counted(unchanged, N_("%1 day file already held it"),
                        N_("%1 day files already held it"));
    if (!outcome.Folder.empty()) text += Substitute(_("folder: %1"), {outcome.Folder}) + "\n";
    if (outcome.OtherYearLines > 0)
        text += Counted(outcome.OtherYearLines, N_("%1 line of another year skipped"),
                        N_("%1 lines of other years skipped"));
    if (outcome.NoTabLines > 0)
        text += Counted(outcome.NoTabLines, N_("%1 line without a TAB (its text is not converted)"),
                        N_("%1 lines without a TAB (their texts are not converted)"));
    if (outcome.Recovered > 0) text += Cp932ToUtf8(runmsg::Recovered(outcome.Recovered)) + "\n";
    return text;
}

int PrintOutcome(const RunOutcome& outcome) {
    switch (outcome.Result) {
        case RunResult::Converted:
            WriteOut(Cp932ToUtf8(outcome.Message) + "\n" + RunSummary(outcome));
            PrintUntakenCounts(outcome.Untaken);
            return ExitConverted;
        case RunResult::NoData:
            WriteOut(Cp932ToUtf8(outcome.Message) + "\n");
            PrintUntakenCounts(outcome.Untaken);
            return ExitNoData;
        case RunResult::Cancelled:
            WriteErr("scdconv: " + Cp932ToUtf8(outcome.Message) + "\n");
            return StoppedStatus();
        case RunResult::Failed:
            break;
    }
    WriteErr("scdconv: " + Cp932ToUtf8(outcome.Message) + "\n");
    return ExitError;
}

// A run of every year: the end message, each year's figures under its year, then the lines no
// year takes (those without a TAB among them), once for the file.
int PrintAllYearsOutcome(const AllYearsOutcome& outcome) {
    switch (outcome.Result) {
        case RunResult::Converted:
            WriteOut(Cp932ToUtf8(outcome.Message) + "\n");
            for (RunOutcome year : outcome.Years) {
                year.OtherYearLines = 0;  // converted as well, under their own year
                year.NoTabLines = 0;      // counted once for the file below
                std::string figures = RunSummary(year);
                std::string indented;
                for (size_t start = 0; start < figures.size();) {
                    size_t end = figures.find('\n', start);
                    indented += "  " + figures.substr(start, end + 1 - start);
                    start = end + 1;
                }
                WriteOut(Substitute(_("year %1:"), {year.Year}) + "\n" + indented);
            }
            PrintUntakenCounts(outcome.Untaken, true);
            return ExitConverted;
        case RunResult::NoData:
            WriteOut(Cp932ToUtf8(outcome.Message) + "\n");
            PrintUntakenCounts(outcome.Untaken, true);
            return ExitNoData;
        case RunResult::Cancelled:
            WriteErr("scdconv: " + Cp932ToUtf8(outcome.Message) + "\n");
            return StoppedStatus();
        case RunResult::Failed:
            break;
    }
    WriteErr("scdconv: " + Cp932ToUtf8(outcome.Message) + "\n");
    return ExitError;
}

int PrintUndo(const UndoOutcome& outcome) {
    if (outcome.Failed) {
        WriteErr("scdconv: " + Cp932ToUtf8(outcome.Message) + "\n");
        return StopRequested() ? StoppedStatus() : ExitError;  // a wait for the lock, stopped
    }
    if (!outcome.Done) {
        WriteErr("scdconv: " + Cp932ToUtf8(outcome.Message) + "\n");
        return ExitNoData;
    }
    WriteOut(Cp932ToUtf8(outcome.Message) + "\n");
    return outcome.Report.Refused.empty() ? ExitConverted : ExitError;
}

int PrintRecover(const UndoOutcome& outcome) {
    if (outcome.Failed) {
        WriteErr("scdconv: " + Cp932ToUtf8(outcome.Message) + "\n");
        return StopRequested() ? StoppedStatus() : ExitError;
    }
    WriteOut(Cp932ToUtf8(outcome.Message) + "\n");
    return ExitConverted;
}

}  // namespace

int Main(int argc, char** argv) {
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--help") {
            WriteOut(std::string(_(Usage)) + _(Help));
            return ExitConverted;
        } else if (!optionsEnded && arg == "--version") {
            WriteOut(VersionText("scdconv"));
            return ExitConverted;
        } else if (!optionsEnded && arg == "--check") {
            options.Check = true;
        } else if (!optionsEnded && arg == "--merge") {
            options.Merge = true;
        } else if (!optionsEnded && arg == "--undo") {
            options.Undo = true;
        } else if (!optionsEnded && arg == "--recover") {
            options.Recover = true;
        } else if (!optionsEnded && arg == "--list") {
            options.List = true;
        } else if (!optionsEnded && arg == "--no-wait") {
            options.NoWait = true;
        } else if (!optionsEnded && arg == "--all-years") {
            options.AllYears = true;
        } else if (!optionsEnded && (arg == "--year" || arg == "-C")) {
            if (i + 1 >= argc) return UsageError(Substitute(_("%1 needs a value"), {arg}));
            if (arg == "-C") {
                options.Dir = argv[++i];
                options.DirGiven = true;
            } else {
                options.Year = argv[++i];
                options.YearGiven = true;
            }
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return UsageError(Substitute(
                _("unknown option \"%1\" (use -- before a FILE that begins with -)"), {arg}));
        } else if (!options.File.empty()) {
            return UsageError(_("more than one FILE given"));
        } else {
            options.File = arg;
        }
    }
    const bool folderOnly = options.Undo || options.Recover;
    if (options.Undo && options.Recover)
        return UsageError(_("--undo and --recover cannot be given together"));
    if (folderOnly && (options.Check || options.Merge))
        return UsageError(_("--undo and --recover take no --check or --merge"));
    if (folderOnly && !options.File.empty())
        return UsageError(_("--undo and --recover take no FILE"));
    if (!folderOnly && options.File.empty()) return UsageError(_("no FILE given"));
    if (options.AllYears && folderOnly)
        return UsageError(_("--undo and --recover take one year (--year), not --all-years"));
    if (options.AllYears && options.YearGiven)
        return UsageError(_("--all-years and --year cannot be given together"));
    if (!IsYear(options.Year)) {
        std::string shown =
            options.Year.size() > 20 ? options.Year.substr(0, 20) + "..." : options.Year;
        return UsageError(
            Substitute(_("YEAR must be four digits from 1900 to 2100, not \"%1\""), {shown}));
    }
    if (options.List && !options.Check) return UsageError(_("--list goes with --check"));
    if (options.DirGiven && options.Dir.empty())
        return UsageError(_("-C needs a directory, not \"\""));

    // FILE and DIR are taken relative to where scdconv started; DIR and the year folder below it
    // are made only when a run writes.
    std::string file = options.File;
    if (!folderOnly && !IsAbsolutePath(file)) file = JoinPath(GetCurrentDir(), file);

    uint64_t fileSize = RegularFileSize(file);
    // The character converters and the catalog's answer are made ready now, while memory is
    // plenty: a run that runs out of memory must still be able to say so.
    Cp932ToUtf8(runmsg::OutOfMemory());

    TGrep grep(nullptr);
    TConvertedTexts convertedTexts;
    TerminalView view(IsTerminal(StandardStream::Error), grep, fileSize);
    TRecordConverter converter([&] { return options.Year; }, convertedTexts, view);
    TConversionRun run(grep, converter, convertedTexts, view);
    run.OutputBase = options.Dir;
    run.WaitForFolder = !options.NoWait;
    run.Policy = options.Merge ? WritePolicy::Merge : WritePolicy::Replace;
    run.OnWaiting = [&] {
        WriteErr(std::string("scdconv: ") +
                 _("waiting for another conversion into the year folder to end") + "\n");
    };
    InstallStopHandlers();
    SetReadStopCheck([] { return StopRequested(); });
    SetProcessMessagesHook([&] {
        if (StopRequested()) grep.Cancel = true;
        view.Show(false);
    });
    struct HookScope {
        ~HookScope() {
            SetProcessMessagesHook(nullptr);
            SetReadStopCheck(nullptr);
        }
    } hookScope;

    if (options.Undo) return PrintUndo(run.Undo(options.Year));
    if (options.Recover) return PrintRecover(run.Recover(options.Year));
    if (options.AllYears && options.Check) {
        AllYearsCheck report = run.CheckAllYears(file);
        view.Finish(!report.Cancelled && report.FileProblem.empty());
        return PrintAllYearsCheck(report, options.Merge, options.List);
    }
    if (options.AllYears) {
        AllYearsOutcome outcome = run.RunAllYears(file);
        view.Finish(outcome.Result == RunResult::Converted || outcome.Result == RunResult::NoData);
        return PrintAllYearsOutcome(outcome);
    }
    if (options.Check) {
        CheckReport report = run.Check(file, options.Year);
        view.Finish(!report.Cancelled && report.FileProblem.empty());
        return PrintCheck(report, options.Year, options.Merge, options.List);
    }
    RunOutcome outcome = run.Run(file, options.Year);
    view.Finish(outcome.Result == RunResult::Converted || outcome.Result == RunResult::NoData);
    return PrintOutcome(outcome);
}

int main(int argc, char** argv) {
    InitTranslation();
    runmsg::UseUserLanguage();
    TArguments arguments(argc, argv);
    return RunTool("scdconv", [&] { return Main(arguments.Count(), arguments.Values()); });
}
