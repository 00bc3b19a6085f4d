// The conversion run, phase by phase.
#include "conversion/ConversionRun.h"

#include <cerrno>
#include <new>

#include "conversion/RunMessages.h"
#include "grep/SearchErrors.h"
#include "grep/Utf8Detector.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/StopRequests.h"

namespace {

// What examining the input found: a reason to refuse it (CP932 message), or whether it is a
// stream that cannot be read twice (a pipe, a device), whose lines are then examined as they come.
struct InputCheck {
    std::string Refusal;
    bool Stream = false;
};

std::string Utf8Refusal(const std::string& fileName, const TUtf8Detector& text,
                        int64_t firstInvalidLine) {
    if (text.IsNearlyUtf8()) return runmsg::NearlyUtf8(fileName, firstInvalidLine);
    return runmsg::NotShiftJis(fileName);
}

InputCheck ExamineInput(const std::string& fileName) {
    FileStatus status = StatusOf(fileName);
    if (status.Kind == FileKind::Missing)
        return {runmsg::FileNotOpened(fileName, status.ErrorCode)};
    if (status.Kind == FileKind::Directory) return {runmsg::FileNotOpened(fileName, EISDIR)};
    if (status.Kind == FileKind::Other) return {std::string(), true};
    try {
        TUtf8Detector text;
        if (FileLooksUtf8(fileName, &text))
            return {Utf8Refusal(fileName, text, text.FirstInvalidLine())};
    } catch (const EFileNotFound& e) {
        return {runmsg::FileNotOpened(fileName, e.ErrorCode)};
    } catch (const EInOutError& e) {
        return {runmsg::FileNotRead(fileName, e.ErrorCode)};
    }
    return {};
}

// Runs the search with onMatch as the grep's handler, and turns every way it can end into
// nothing (the end of the file), "cancelled", or the failure's message.
struct SearchEnd {
    bool Cancelled = false;
    std::string Failure;  // CP932, empty when none
    bool Finished() const { return !Cancelled && Failure.empty(); }
};

SearchEnd RunSearch(TGrep& grep, const std::string& fileName, const std::string& year,
                    TGrepOnMatch onMatch) {
    TScopedMatchHandler handler(grep, std::move(onMatch));
    SearchEnd end;
    try {
        grep.Grep(fileName);
        // A stop requested during the last read (one the system could not break off, such as
        // a pipe's under Wine) is honoured too: the run ends as stopped, not as read whole.
        if (StopRequested()) end.Cancelled = true;
    } catch (const EGrepCancel&) {
        end.Cancelled = true;
    } catch (const EReadStopped&) {
        end.Cancelled = true;
    } catch (const EBadRecordDate& e) {
        end.Failure = e.NoSuchDate ? runmsg::NoSuchDate(e.LineNo, e.Line, e.Month, e.Day, year)
                                   : runmsg::BadRecordDate(e.LineNo, e.Line);
    } catch (const EFileNotFound& e) {
        end.Failure = runmsg::FileNotOpened(fileName, e.ErrorCode);
    } catch (const EInOutError& e) {
        end.Failure = runmsg::FileNotRead(fileName, e.ErrorCode);
    } catch (const std::bad_alloc&) {
        end.Failure = runmsg::OutOfMemory();
    } catch (const std::exception& e) {
        end.Failure = runmsg::UnexpectedError(e.what());
    }
    return end;
}

// Marks a run or check as under way for as long as it is in scope, however it leaves.
class SearchUnderWay {
  public:
    explicit SearchUnderWay(bool& flag) : Flag(flag) { Flag = true; }
    ~SearchUnderWay() { Flag = false; }
    SearchUnderWay(const SearchUnderWay&) = delete;
    SearchUnderWay& operator=(const SearchUnderWay&) = delete;

  private:
    bool& Flag;
};

// The part a run and a check share: the pattern set, the input examined (and perhaps refused), then
// the search with every record through the converter into memory. A stream cannot be examined
// beforehand, so its lines are examined for UTF-8 as they come.
struct SearchPass {
    std::string Refusal;    // CP932: why the input was refused; or empty
    bool Searched = false;  // false: refused before the search
    SearchEnd End;
};

SearchPass SearchRecords(TGrep& grep, TRecordConverter& converter, RunMode mode,
                         const std::string& fileName, const std::string& year) {
    grep.SetRegExp(year);  // a pattern error leaves here, before anything is read
    InputCheck input = ExamineInput(fileName);
    SearchPass pass;
    pass.Refusal = input.Refusal;
    if (!pass.Refusal.empty()) return pass;
    converter.BeginRun(mode);
    pass.Searched = true;
    TUtf8Detector streamText;
    int64_t firstInvalidLine = 0;
    pass.End = RunSearch(grep, fileName, year, [&](TGrep&, const RE_LineInfo_t& lineInfo) {
        if (input.Stream) {
            streamText.Feed(lineInfo.Line);
            streamText.Feed("\n");
            if (firstInvalidLine == 0 && streamText.Invalids() > 0)
                firstInvalidLine = lineInfo.LineNo;
        }
        converter.Grep1Match(lineInfo);
    });
    if (input.Stream && streamText.IsUtf8())
        pass.Refusal = Utf8Refusal(fileName, streamText, firstInvalidLine);
    return pass;
}

std::string Joined(const std::string& first, const std::string& second) {
    if (first.empty() || second.empty()) return first + second;
    return first + "\n" + second;
}

}  // namespace

// How the writing phase ended.
struct TConversionRun::WriteEnd {
    std::string Failure;  // CP932, empty when none
    bool Busy = false;    // another run holds the folder and the run did not wait
    bool GaveUp = false;  // the wait for another run was cancelled
    DayFileCounts Counts;
    std::string Folder;
};

TConversionRun::TConversionRun(TGrep& grep, TRecordConverter& converter,
                               TConvertedTexts& convertedTexts, IConversionView& view)
    : Grep(grep), Converter(converter), ConvertedTexts(convertedTexts), View(view) {}

void TConversionRun::Begin() {
    ConvertedTexts.clear();
    View.ClearStatus();
}

void TConversionRun::End() {
    View.SetProgressPosition(0);  // the range stays as the last record left it
    View.ClearStatus();
}

std::string TConversionRun::FolderOf(const std::string& yearText) const {
    if (OutputBase.empty()) return yearText;
    return JoinPath(OutputBase, yearText);
}

TConversionRun::WriteEnd TConversionRun::WriteUnderPolicy(const std::string& yearText,
                                                          WritePolicy policy) {
    WriteEnd end;
    end.Folder = TDayFolder::PathOf(FolderOf(yearText));
    try {
        TDayFolder folder(FolderOf(yearText));
        end.Folder = folder.CurrentPath();
        TFolderLock::WaitHooks hooks;
        bool waited = false;
        if (WaitForFolder) {
            hooks.Waiting = [&] {
                waited = true;
                View.SetStatusText(runmsg::WaitingForFolder());
                if (OnWaiting) OnWaiting();
            };
            hooks.KeepWaiting = [&] {
                ProcessMessages();
                return !Grep.Cancel;
            };
        }
        TFolderLock lock(folder, hooks);
        if (!lock.Holds()) {
            if (lock.Error() != 0) {
                end.Failure = runmsg::FolderNotUsable(end.Folder, lock.Error());
            } else if (WaitForFolder) {
                end.GaveUp = true;
            } else {
                end.Busy = true;
            }
            return end;
        }
        if (waited) View.ClearStatus();
        folder.RemoveLeftovers();
        WriteDayFiles(folder, ConvertedTexts, yearText, policy, end.Counts);
        folder.Sync();  // success is only reported once it is on the disk
    } catch (const EFolderError& e) {
        end.Failure = runmsg::FolderNotUsable(e.Folder, e.ErrorCode);
    } catch (const EDayFileError& e) {
        end.Failure = runmsg::DayFileNotWritten(e.FileName, e.ErrorCode);
    } catch (const std::bad_alloc&) {
        end.Failure = runmsg::OutOfMemory();
    } catch (const std::exception& e) {
        end.Failure = runmsg::UnexpectedError(e.what());
    }
    return end;
}

RunOutcome TConversionRun::Search(const std::string& fileName, const std::string& yearText) {
    RunOutcome outcome;
    outcome.Result = RunResult::Failed;
    SearchUnderWay searching(InProgress);

    // Examine, then search into memory.
    SearchPass pass = SearchRecords(Grep, Converter, RunMode::Convert, fileName, yearText);
    if (!pass.Refusal.empty()) {
        outcome.Message = pass.Refusal;
        return outcome;
    }
    const SearchEnd& end = pass.End;
    outcome.OtherYearLines = Converter.OtherYearLines();
    outcome.NoTabLines = Converter.NoTabLines();
    outcome.Warnings = Converter.Warnings();

    // Decide.
    bool finished = end.Finished();
    if (finished && ConvertedTexts.empty()) {
        outcome.Result = RunResult::NoData;
        outcome.Message = runmsg::NoData(yearText);
        return outcome;
    }
    if (finished && ConfirmReplace) {
        ReplaceSurvey survey = SurveyDayFiles(FolderOf(yearText), ConvertedTexts, yearText);
        if (survey.Changed > 0 && !ConfirmReplace(survey)) {
            outcome.Result = RunResult::Cancelled;
            outcome.Message = runmsg::ReplaceDeclined();
            return outcome;
        }
    }

    // Open and lock the folder, write under the policy.
    WriteEnd write;
    if (!ConvertedTexts.empty())
        write = WriteUnderPolicy(yearText, finished ? WritePolicy::Replace : WritePolicy::OnlyNew);
    const DayFileCounts& counts = write.Counts;
    outcome.Count = counts.Records;
    outcome.DayFiles = counts.Holding();
    outcome.Replaced = counts.Replaced;
    outcome.KeptOld = counts.KeptOld;
    if (outcome.DayFiles > 0) outcome.Folder = write.Folder;

    // The outcome.
    if (write.Busy) {
        outcome.Message = Joined(end.Failure, runmsg::FolderBusy(write.Folder));
    } else if (write.GaveUp) {
        outcome.Result = RunResult::Cancelled;
        outcome.Message = Joined(end.Failure, runmsg::WaitCancelled());
    } else if (std::string failure = Joined(end.Failure, write.Failure); !failure.empty()) {
        outcome.Message =
            failure + "\n" + runmsg::NotFinished(outcome.Count, outcome.DayFiles, outcome.KeptOld);
    } else if (end.Cancelled) {
        outcome.Result = RunResult::Cancelled;
        outcome.Message = runmsg::Cancelled(outcome.Count, outcome.DayFiles, outcome.KeptOld);
    } else {
        outcome.Result = RunResult::Converted;
        outcome.Message = runmsg::Finished();
    }
    return outcome;
}

RunOutcome TConversionRun::Run(const std::string& fileName, const std::string& yearText) {
    Begin();
    RunOutcome outcome = Search(fileName, yearText);
    End();
    return outcome;
}

CheckReport TConversionRun::Check(const std::string& fileName, const std::string& yearText) {
    CheckReport report;
    SearchUnderWay searching(InProgress);
    ConvertedTexts.clear();
    SearchPass pass = SearchRecords(Grep, Converter, RunMode::Check, fileName, yearText);
    if (!pass.Searched) {
        report.FileProblem = pass.Refusal;
        return report;
    }
    const SearchEnd& end = pass.End;
    report.Searched = true;
    report.Records = Converter.Records();
    report.DayFiles = Converter.DayFiles();
    report.OtherYearLines = Converter.OtherYearLines();
    report.NoTabLines = Converter.NoTabLines();
    report.Problems = Converter.Problems();
    report.Warnings = Converter.Warnings();
    report.Cancelled = end.Cancelled;
    report.FileProblem = end.Failure;
    if (!pass.Refusal.empty()) report.FileProblem = pass.Refusal;
    if (report.FileProblem.empty() && report.Records > 0) {
        std::string folder = FolderOf(yearText);
        if (int error = TDayFolder::Probe(folder)) {
            report.FileProblem = runmsg::FolderNotUsable(TDayFolder::PathOf(folder), error);
        } else {
            report.Replace = SurveyDayFiles(folder, ConvertedTexts, yearText);
        }
    }
    return report;
}
