// The conversion run, phase by phase.
#include "conversion/ConversionRun.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>

#include "conversion/RunMessages.h"
#include "grep/SearchErrors.h"
#include "grep/SearchInput.h"
#include "grep/Utf8Detector.h"
#include "platform/Application.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "platform/Files.h"
#include "platform/FolderLock.h"
#include "platform/StopRequests.h"

namespace {

std::string Utf8Refusal(const std::string& fileName, const TUtf8Detector& text) {
    if (text.IsNearlyUtf8()) return runmsg::NearlyUtf8(fileName, text.FirstInvalidLine());
    return runmsg::NotShiftJis(fileName);
}

// Why a name is refused before anything is read: nothing is there, or a folder; or empty.
std::string RefusalBeforeReading(const std::string& fileName) {
    FileStatus status = StatusOf(fileName);
    if (status.Kind == FileKind::Missing) return runmsg::FileNotOpened(fileName, status.ErrorCode);
    if (status.Kind == FileKind::Directory) return runmsg::FileNotOpened(fileName, EISDIR);
    return std::string();
}

// Runs the search with onMatch as the grep's handler, and turns every way it can end into
// nothing (the end of the file), "cancelled", or the failure's message.
struct SearchEnd {
    bool Cancelled = false;
    std::string Failure;  // CP932, empty when none
    bool Finished() const { return !Cancelled && Failure.empty(); }
};

std::string FailureOf(const EBadRecordDate& e, const std::string& year) {
    return e.NoSuchDate ? runmsg::NoSuchDate(e.LineNo, e.Line, e.Month, e.Day, year)
                        : runmsg::BadRecordDate(e.LineNo, e.Line);
}

// Memory set aside while a run holds its records and given back the moment memory runs out,
// so that the message that says so - with its figures - and the unwinding of the run can still
// be made: nothing between the failure and the message needs more than this.
class TMemoryReserve {
  public:
    static constexpr size_t Bytes = 4 << 20;
    TMemoryReserve() : Block(new char[Bytes]) {
        std::fill_n(Block.get(), Bytes, '\0');  // really taken, not only promised
    }
    void Release() { Block.reset(); }

  private:
    std::unique_ptr<char[]> Block;
};

// Every byte the search reads also goes to text, until its answer is certain: the UTF-8 decision
// takes the same bytes as the search, from a file or a stream alike. lastLine: the number of the
// last line the handlers saw, kept up by them (for the message when memory runs out).
SearchEnd RunSearch(TGrep& grep, const TRecordConverter& converter, const int64_t& lastLine,
                    const std::string& fileName, const std::string& year, TGrepOnMatch onMatch,
                    TUtf8Detector& text) {
    TScopedMatchHandler handler(grep, std::move(onMatch));
    SearchEnd end;
    TMemoryReserve reserve;
    try {
        TSearchInput input(fileName);
        input.OnBytes = [&text](std::string_view bytes) {
            if (!text.Decided()) text.Feed(bytes);
        };
        grep.Grep(input);
        // A stop requested during the last read (one the system could not break off, such as
        // a pipe's under Wine) is honoured too: the run ends as stopped, not as read whole.
        if (StopRequested()) end.Cancelled = true;
    } catch (const EGrepCancel&) {
        end.Cancelled = true;
    } catch (const EReadStopped&) {
        end.Cancelled = true;
    } catch (const EBadRecordDate& e) {
        end.Failure = FailureOf(e, year);
    } catch (const EFileNotFound& e) {
        end.Failure = runmsg::FileNotOpened(fileName, e.ErrorCode);
    } catch (const EInOutError& e) {
        end.Failure = runmsg::FileNotRead(fileName, e.ErrorCode);
    } catch (const std::bad_alloc&) {
        reserve.Release();
        end.Failure = runmsg::OutOfMemory(lastLine, year, converter.Records());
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

// Sets a grep's OnOtherLine (every line) for one search and clears it however the search ends.
class TScopedOtherLineHandler {
  public:
    TScopedOtherLineHandler(TGrep& grep, TGrepOnMatch handler) : Grep(grep) {
        Grep.OnOtherLine = std::move(handler);
        Grep.OtherLinesWanted = TOtherLines{};
    }
    ~TScopedOtherLineHandler() { Grep.OnOtherLine = nullptr; }
    TScopedOtherLineHandler(const TScopedOtherLineHandler&) = delete;
    TScopedOtherLineHandler& operator=(const TScopedOtherLineHandler&) = delete;

  private:
    TGrep& Grep;
};

// The part a run and a check share: the pattern set, the search with every record through the
// handler into memory, and the decision on the bytes read whether the input is UTF-8 - which
// refuses it, whatever the search found. One read, for a file or a stream alike.
struct SearchPass {
    std::string Refusal;    // CP932: why the input was refused; or empty
    bool Searched = false;  // false: refused, before the search or for what it read
    SearchEnd End;
    int64_t Lines = 0;  // the lines read
};

SearchPass SearchRecords(TGrep& grep, TRecordConverter& converter, const std::string& fileName,
                         const std::string& year, TGrepOnMatch onRecord) {
    grep.SetRegExp(year);  // a pattern error leaves here, before anything is read
    SearchPass pass;
    pass.Refusal = RefusalBeforeReading(fileName);
    if (!pass.Refusal.empty()) return pass;
    converter.BeginRun();
    // The lines without the year text are looked at too: every line is accounted for.
    int64_t lastLine = 0;
    TScopedOtherLineHandler others(grep, [&](TGrep&, const RE_LineInfo_t& lineInfo) {
        lastLine = lineInfo.LineNo;
        converter.OtherLine(lineInfo);
    });
    TUtf8Detector text;
    pass.End = RunSearch(
        grep, converter, lastLine, fileName, year,
        [&](TGrep& searching, const RE_LineInfo_t& lineInfo) {
            lastLine = lineInfo.LineNo;
            onRecord(searching, lineInfo);
        },
        text);
    pass.Lines = lastLine;
    // A search stopped part way has read too little to call the input UTF-8, unless its
    // beginning already settled it (a byte order mark).
    if ((pass.End.Finished() || text.Decided()) && text.IsUtf8()) {
        pass.Refusal = Utf8Refusal(fileName, text);
        return pass;
    }
    pass.Searched = true;
    return pass;
}

}  // namespace

// How the writing phase ended.
struct TConversionRun::WriteEnd {
    std::string Failure;    // CP932, empty when none
    bool Busy = false;      // another run holds the folder and the run did not wait
    bool GaveUp = false;    // the wait for another run was cancelled
    bool Declined = false;  // the user answered キャンセル
    bool Stopped = false;   // a stop came while the day files were prepared
    DayFileCounts Counts;
    int64_t Recovered = 0;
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

bool TConversionRun::StopWanted() {
    ProcessMessages();  // the window paints and takes 中止; scdconv looks for a signal
    return Grep.Cancel || StopRequested();
}

TConversionRun::WriteEnd TConversionRun::WriteDays(const std::string& yearText) {
    WriteEnd end;
    end.Folder = TDayFolder::PathOf(FolderOf(yearText));
    std::unique_ptr<TDayFolder> folder;
    TMemoryReserve reserve;
    try {
        folder = std::make_unique<TDayFolder>(FolderOf(yearText));
        end.Folder = folder->CurrentPath();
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
        {
            TFolderLock lock(*folder, hooks);
            if (!lock.Holds()) {
                if (lock.Error() != 0) {
                    end.Failure = runmsg::FolderNotUsable(end.Folder, lock.Error());
                } else if (WaitForFolder) {
                    end.GaveUp = true;
                } else {
                    end.Busy = true;
                }
            } else {
                if (waited) View.ClearStatus();
                end.Recovered = TFolderTransaction::Recover(*folder);
                // What is asked about is what the folder holds now, under the lock.
                ReplaceSurvey survey = SurveyDayFiles(*folder, ConvertedTexts, yearText);
                WritePolicy policy = Policy;
                if (!survey.Blocked.empty())
                    throw EDayFileError(folder->FilePath(survey.Blocked), EISDIR);
                int64_t changing =
                    policy == WritePolicy::Merge ? survey.MergeChanged : survey.Changed;
                if (changing > 0 && ConfirmReplace) {
                    ReplaceAnswer answer = ConfirmReplace(survey);
                    if (answer == ReplaceAnswer::Cancel) end.Declined = true;
                    if (answer == ReplaceAnswer::Merge) policy = WritePolicy::Merge;
                    if (answer == ReplaceAnswer::Replace) policy = WritePolicy::Replace;
                }
                if (!end.Declined) {
                    TFolderTransaction transaction(*folder);
                    if (!PrepareDayFiles(transaction, *folder, ConvertedTexts, yearText, policy,
                                         end.Counts, [this] { return StopWanted(); })) {
                        end.Stopped = true;
                    } else {
                        transaction.Commit();  // success is only reported once it is on the disk
                    }
                }
            }
        }
    } catch (const EFolderError& e) {
        end.Failure = runmsg::FolderNotUsable(e.Folder, e.ErrorCode);
    } catch (const EDayFileError& e) {
        end.Failure = runmsg::DayFileNotWritten(e.FileName, e.ErrorCode);
    } catch (const EFlushError& e) {
        end.Failure = runmsg::NotFlushed(e.Folder, e.ErrorCode);
    } catch (const std::bad_alloc&) {
        reserve.Release();
        // The whole file was read: every line of it.
        end.Failure =
            runmsg::OutOfMemory(LinesRead, yearText, static_cast<int64_t>(ConvertedTexts.size()));
    } catch (const std::exception& e) {
        end.Failure = runmsg::UnexpectedError(e.what());
    }
    bool changed = end.Failure.empty() && !end.Stopped && !end.Declined && !end.GaveUp &&
                   !end.Busy && end.Counts.Holding() > 0;
    if (!changed) end.Counts = DayFileCounts();
    if (folder && !changed) folder->RemoveIfMadeAndEmpty();
    return end;
}

RunOutcome TConversionRun::Search(const std::string& fileName, const std::string& yearText) {
    RunOutcome outcome;
    outcome.Result = RunResult::Failed;
    outcome.Year = yearText;
    SearchUnderWay searching(InProgress);

    // Search into memory. From the first line that stops the run on, the lines are only
    // checked: the end of the run lists every such line without reading the file again.
    std::optional<EBadRecordDate> firstFailure;
    TGrepOnMatch onRecord = [&](TGrep&, const RE_LineInfo_t& lineInfo) {
        if (firstFailure) return Converter.CheckMatch(lineInfo);
        try {
            Converter.Grep1Match(lineInfo);
        } catch (const EBadRecordDate& e) {
            firstFailure = e;
            Converter.AddProblem(e);
        }
    };
    SearchPass pass = SearchRecords(Grep, Converter, fileName, yearText, std::move(onRecord));
    if (!pass.Refusal.empty()) {
        ConvertedTexts.clear();
        outcome.Message = pass.Refusal;
        return outcome;
    }
    SearchEnd& end = pass.End;
    LinesRead = pass.Lines;
    if (firstFailure) {
        // The run has failed, even when a stop cut the listing short.
        end.Cancelled = false;
        if (end.Failure.empty()) end.Failure = FailureOf(*firstFailure, yearText);
        outcome.StoppingLines = Converter.Problems();
    }
    outcome.OtherYearLines = Converter.OtherYearLines();
    outcome.NoTabLines = Converter.NoTabLines();
    outcome.Warnings = Converter.Warnings();
    outcome.Untaken = Converter.UntakenLines();

    // Decide: a run that did not read its file to the end changes nothing; its records are let
    // go at once (after running out of memory, the rest of the run needs some).
    if (!end.Finished()) ConvertedTexts.clear();
    if (end.Cancelled) {
        outcome.Result = RunResult::Cancelled;
        outcome.Message = runmsg::Cancelled();
        return outcome;
    }
    if (!end.Failure.empty()) {
        outcome.Message = end.Failure + "\n" + runmsg::NotFinished();
        return outcome;
    }
    if (ConvertedTexts.empty()) {
        outcome.Result = RunResult::NoData;
        outcome.Message = runmsg::NoData(yearText);
        return outcome;
    }

    // Lock, survey, ask, prepare, commit.
    WriteEnd write = WriteDays(yearText);
    const DayFileCounts& counts = write.Counts;
    outcome.Count = counts.Records;
    outcome.DayFiles = counts.Holding();
    outcome.Created = counts.Created;
    outcome.Replaced = counts.Replaced;
    outcome.Merged = counts.Merged;
    outcome.Recovered = write.Recovered;
    if (outcome.DayFiles > 0) outcome.Folder = write.Folder;

    // The outcome.
    if (write.Busy) {
        outcome.Message = runmsg::FolderBusy(write.Folder);
    } else if (write.GaveUp) {
        outcome.Result = RunResult::Cancelled;
        outcome.Message = runmsg::WaitCancelled();
    } else if (write.Declined) {
        outcome.Result = RunResult::Cancelled;
        outcome.Message = runmsg::ReplaceDeclined();
    } else if (!write.Failure.empty()) {
        outcome.Message = write.Failure + "\n" + runmsg::NotFinished();
    } else if (write.Stopped) {
        outcome.Result = RunResult::Cancelled;
        outcome.Message = runmsg::Cancelled();
    } else {
        outcome.Result = RunResult::Converted;
        outcome.Message = runmsg::Finished();
    }
    return outcome;
}

UndoOutcome TConversionRun::InLockedFolder(
    const std::string& yearText, const std::function<void(TDayFolder&, UndoOutcome&)>& work) {
    UndoOutcome outcome;
    std::string path = FolderOf(yearText);
    outcome.Folder = TDayFolder::PathOf(path);
    if (StatusOf(path).Kind != FileKind::Directory) {
        outcome.Missing = true;
        return outcome;
    }
    try {
        TDayFolder folder(path);
        outcome.Folder = folder.CurrentPath();
        TFolderLock::WaitHooks hooks;
        if (WaitForFolder) {
            hooks.Waiting = [&] {
                View.SetStatusText(runmsg::WaitingForFolder());
                if (OnWaiting) OnWaiting();
            };
            hooks.KeepWaiting = [&] {
                ProcessMessages();
                return !Grep.Cancel && !StopRequested();
            };
        }
        TFolderLock lock(folder, hooks);
        if (!lock.Holds()) {
            outcome.Failed = true;
            outcome.Message = lock.Error() != 0
                                  ? runmsg::FolderNotUsable(outcome.Folder, lock.Error())
                              : WaitForFolder ? runmsg::WaitCancelled()
                                              : runmsg::FolderBusy(outcome.Folder);
            return outcome;
        }
        work(folder, outcome);
    } catch (const EFolderError& e) {
        outcome.Failed = true;
        outcome.Message = runmsg::FolderNotUsable(e.Folder, e.ErrorCode);
    } catch (const EDayFileError& e) {
        outcome.Failed = true;
        outcome.Message = runmsg::DayFileNotWritten(e.FileName, e.ErrorCode);
    } catch (const EFlushError& e) {
        outcome.Failed = true;
        outcome.Message = runmsg::NotFlushed(e.Folder, e.ErrorCode);
    }
    return outcome;
}

UndoOutcome TConversionRun::Undo(const std::string& yearText) {
    UndoOutcome outcome = InLockedFolder(yearText, [](TDayFolder& folder, UndoOutcome& undo) {
        TFolderTransaction::Recover(folder);
        undo.Report = TFolderTransaction::Undo(folder);
    });
    if (outcome.Failed) return outcome;
    if (!outcome.Report.Found) {
        outcome.Message = runmsg::NothingToUndo(outcome.Folder);
        return outcome;
    }
    outcome.Done = true;
    outcome.Message = runmsg::Undone(outcome.Report.Restored, outcome.Report.Removed);
    if (!outcome.Report.Refused.empty()) {
        std::string names;
        for (const std::string& name : outcome.Report.Refused)
            names += (names.empty() ? "" : ", ") + name;
        outcome.Message += "\n" + runmsg::UndoRefused(outcome.Folder, names);
        if (!outcome.Report.KeptIn.empty())
            outcome.Message +=
                "\n" + runmsg::KeptBeforeRun(JoinPath(outcome.Folder, outcome.Report.KeptIn));
    }
    return outcome;
}

UndoOutcome TConversionRun::Recover(const std::string& yearText) {
    int64_t putBack = 0;
    UndoOutcome outcome = InLockedFolder(yearText, [&](TDayFolder& folder, UndoOutcome&) {
        putBack = TFolderTransaction::Recover(folder);
    });
    if (outcome.Failed) return outcome;
    outcome.Done = true;
    outcome.Message =
        putBack > 0 ? runmsg::Recovered(putBack) : runmsg::NothingToRecover(outcome.Folder);
    return outcome;
}

bool TConversionRun::CanUndo(const std::string& yearText) const {
    std::string path = FolderOf(yearText);
    if (StatusOf(path).Kind != FileKind::Directory) return false;
    try {
        TDayFolder folder(path);
        return TFolderTransaction::UndoableRuns(folder) > 0;
    } catch (const EFolderError&) {
        return false;
    }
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
    SearchPass pass =
        SearchRecords(Grep, Converter, fileName, yearText,
                      [this](TGrep&, const RE_LineInfo_t& line) { Converter.CheckMatch(line); });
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
    report.Untaken = Converter.UntakenLines();
    report.Cancelled = end.Cancelled;
    report.FileProblem = end.Failure;
    if (!pass.Refusal.empty()) report.FileProblem = pass.Refusal;
    if (report.FileProblem.empty() && report.Records > 0) {
        std::string folder = FolderOf(yearText);
        if (int error = TDayFolder::Probe(folder)) {
            report.FileProblem = runmsg::FolderNotUsable(TDayFolder::PathOf(folder), error);
        } else {
            report.Replace = SurveyDayFiles(folder, ConvertedTexts, yearText);
            // A run could not put its day file where a folder stands: it would fail there.
            if (!report.Replace.Blocked.empty())
                report.FileProblem = runmsg::DayFileNotWritten(
                    JoinPath(TDayFolder::PathOf(folder), report.Replace.Blocked), EISDIR);
        }
    }
    return report;
}
