// The conversion run, phase by phase.
#include "conversion/ConversionRun.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <optional>
#include <tuple>
#include <utility>

#include "conversion/RunMessages.h"
#include "conversion/YearsConverter.h"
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
    bool NotOpened = false;  // the input could not be opened: nothing was read
    std::string Failure;     // CP932, empty when none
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
// takes the same bytes as the search, from a file or a stream alike. outOfMemory makes the
// message when memory runs out, once the reserve is given back (with the figures of the run).
SearchEnd RunSearch(TGrep& grep, const std::string& fileName, const std::string& year,
                    TGrepOnMatch onMatch, TUtf8Detector& text,
                    const std::function<std::string()>& outOfMemory) {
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
        end.NotOpened = true;
        end.Failure = runmsg::FileNotOpened(fileName, e.ErrorCode);
    } catch (const EInOutError& e) {
        end.Failure = runmsg::FileNotRead(fileName, e.ErrorCode);
    } catch (const std::bad_alloc&) {
        reserve.Release();
        end.Failure = outOfMemory();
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

// Sets a grep's OnOtherLine for one search and clears it however the search ends. Only the
// lines that may look like records are wanted (screened: the first bytes say it).
class TScopedOtherLineHandler {
  public:
    TScopedOtherLineHandler(TGrep& grep, TGrepOnMatch handler, bool screened) : Grep(grep) {
        Grep.OnOtherLine = std::move(handler);
        Grep.OtherLinesWanted = TOtherLines{};
        if (screened) Grep.OtherLinesWanted.Screen = &MayLookLikeRecord;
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

// The search of a pass: the lines that hold a match go to onMatch, every other line to onOther.
SearchPass SearchLines(TGrep& grep, const std::string& pattern, const std::string& fileName,
                       const std::string& year, const std::function<void()>& begin,
                       TGrepOnMatch onMatch, const TGrepOnMatch& onOther, bool screened,
                       const std::function<std::string(int64_t lines)>& outOfMemory) {
    grep.SetRegExp(pattern);  // a pattern error leaves here, before anything is read
    SearchPass pass;
    pass.Refusal = RefusalBeforeReading(fileName);
    if (!pass.Refusal.empty()) return pass;
    begin();
    // The lines without the year text are looked at too: every line is accounted for.
    // lastLine: the last line the handlers saw, for the figures when memory runs out.
    int64_t lastLine = 0;
    TScopedOtherLineHandler others(
        grep,
        [&](TGrep& searching, const RE_LineInfo_t& lineInfo) {
            lastLine = lineInfo.LineNo;
            onOther(searching, lineInfo);
        },
        screened);
    TUtf8Detector text;
    pass.End = RunSearch(
        grep, fileName, year,
        [&](TGrep& searching, const RE_LineInfo_t& lineInfo) {
            lastLine = lineInfo.LineNo;
            onMatch(searching, lineInfo);
        },
        text, [&] { return outOfMemory(lastLine); });
    pass.Lines = lastLine;
    if (pass.End.NotOpened) {  // refused as a name that cannot be opened is
        pass.Refusal = pass.End.Failure;
        return pass;
    }
    // A search stopped part way has read too little to call the input UTF-8, unless its
    // beginning already settled it (a byte order mark).
    if ((pass.End.Finished() || text.Decided()) && text.IsUtf8()) {
        pass.Refusal = Utf8Refusal(fileName, text);
        return pass;
    }
    pass.Searched = true;
    return pass;
}

// The records of one year through onRecord (the run's or the check's handler).
SearchPass SearchRecords(TGrep& grep, TRecordConverter& converter, const std::string& fileName,
                         const std::string& year, TGrepOnMatch onRecord, bool screened) {
    return SearchLines(
        grep, year, fileName, year, [&] { converter.BeginRun(); }, std::move(onRecord),
        [&](TGrep&, const RE_LineInfo_t& lineInfo) { converter.OtherLine(lineInfo); }, screened,
        [&](int64_t lines) { return runmsg::OutOfMemory(lines, year, converter.Records()); });
}

// The text of every year a run can convert, 1900..2100: a line that holds none is no record of
// any run.
constexpr const char* AnyYearPattern = "19[0-9][0-9]|20[0-9][0-9]|2100";

SearchPass SearchAllYears(TGrep& grep, TYearsConverter& years, const std::string& fileName,
                          bool screened) {
    return SearchLines(
        grep, AnyYearPattern, fileName, std::string(), [] {},
        [&](TGrep&, const RE_LineInfo_t& lineInfo) { years.Match(lineInfo); },
        [&](TGrep&, const RE_LineInfo_t& lineInfo) { years.OtherLine(lineInfo); }, screened,
        [](int64_t) { return runmsg::OutOfMemory(); });
}

// The message of the run of a year that stops at failure.
std::string FailureMessage(const TYearsConverter::Failure& failure, const std::string& year) {
    return failure.NoSuchDate
               ? runmsg::NoSuchDate(failure.LineNo, failure.Line, failure.Month, failure.Day, year)
               : runmsg::BadRecordDate(failure.LineNo, failure.Line);
}

// Runs work, and turns every way writing day files can fail into its message (CP932); empty when
// it did not fail. outOfMemory makes the message when memory runs out, once the reserve is given
// back.
std::string FailureOfWriting(const std::function<void()>& work,
                             const std::function<std::string()>& outOfMemory) {
    TMemoryReserve reserve;
    try {
        work();
    } catch (const EFolderError& e) {
        return runmsg::FolderNotUsable(e.Folder, e.ErrorCode);
    } catch (const EDayFileError& e) {
        return runmsg::DayFileNotWritten(e.FileName, e.ErrorCode);
    } catch (const EFlushError& e) {
        return runmsg::NotFlushed(e.Folder, e.ErrorCode);
    } catch (const std::bad_alloc&) {
        reserve.Release();
        return outOfMemory();
    } catch (const std::exception& e) {
        return runmsg::UnexpectedError(e.what());
    }
    return {};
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

    // How the run ends after this writing: its result and its message (CP932).
    std::pair<RunResult, std::string> Ending() const {
        if (Busy) return {RunResult::Failed, runmsg::FolderBusy(Folder)};
        if (GaveUp) return {RunResult::Cancelled, runmsg::WaitCancelled()};
        if (Declined) return {RunResult::Cancelled, runmsg::ReplaceDeclined()};
        if (!Failure.empty()) return {RunResult::Failed, Failure + "\n" + runmsg::NotFinished()};
        if (Stopped) return {RunResult::Cancelled, runmsg::Cancelled()};
        return {RunResult::Converted, runmsg::Finished()};
    }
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

TFolderLock::WaitHooks TConversionRun::LockHooks(bool& waited) {
    TFolderLock::WaitHooks hooks;
    if (WaitForFolder) {
        hooks.Waiting = [&waited, this] {
            waited = true;
            View.SetStatusText(runmsg::WaitingForFolder());
            if (OnWaiting) OnWaiting();
        };
        hooks.KeepWaiting = [this] {
            ProcessMessages();
            return !Grep.Cancel;
        };
    }
    return hooks;
}

TConversionRun::WriteEnd TConversionRun::WriteDays(const std::string& yearText) {
    WriteEnd end;
    end.Folder = TDayFolder::PathOf(FolderOf(yearText));
    std::unique_ptr<TDayFolder> folder;
    std::string failure = FailureOfWriting(
        [&] {
            folder = std::make_unique<TDayFolder>(FolderOf(yearText));
            end.Folder = folder->CurrentPath();
            bool waited = false;
            TFolderLock lock(*folder, LockHooks(waited));
            if (!lock.Holds()) {
                if (lock.Error() != 0) {
                    end.Failure = runmsg::FolderNotUsable(end.Folder, lock.Error());
                } else if (WaitForFolder) {
                    end.GaveUp = true;
                } else {
                    end.Busy = true;
                }
                return;
            }
            if (waited) View.ClearStatus();
            end.Recovered = TFolderTransaction::Recover(*folder);
            // What is asked about is what the folder holds now, under the lock.
            ReplaceSurvey survey = SurveyDayFiles(*folder, ConvertedTexts, yearText);
            WritePolicy policy = Policy;
            if (!survey.Blocked.empty())
                throw EDayFileError(folder->FilePath(survey.Blocked), EISDIR);
            int64_t changing = policy == WritePolicy::Merge ? survey.MergeChanged : survey.Changed;
            if (changing > 0 && ConfirmReplace) {
                ReplaceAnswer answer = ConfirmReplace(survey);
                if (answer == ReplaceAnswer::Cancel) end.Declined = true;
                if (answer == ReplaceAnswer::Merge) policy = WritePolicy::Merge;
                if (answer == ReplaceAnswer::Replace) policy = WritePolicy::Replace;
            }
            if (end.Declined) return;
            TFolderTransaction transaction(*folder);
            if (!PrepareDayFiles(transaction, *folder, ConvertedTexts, yearText, policy, end.Counts,
                                 [this] { return StopWanted(); })) {
                end.Stopped = true;
            } else {
                transaction.Commit();  // success is only reported once it is on the disk
            }
        },
        [&] {
            // The whole file was read: every line of it.
            return runmsg::OutOfMemory(LinesRead, yearText,
                                       static_cast<int64_t>(ConvertedTexts.size()));
        });
    if (!failure.empty()) end.Failure = failure;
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
    SearchPass pass =
        SearchRecords(Grep, Converter, fileName, yearText, std::move(onRecord), ScreenOtherLines);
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

    std::tie(outcome.Result, outcome.Message) = write.Ending();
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
    SearchPass pass = SearchRecords(
        Grep, Converter, fileName, yearText,
        [this](TGrep&, const RE_LineInfo_t& line) { Converter.CheckMatch(line); },
        ScreenOtherLines);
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
    report.Year = yearText;
    SurveyForCheck(report, ConvertedTexts);
    return report;
}

// One year folder of a run of every year, from its lock to its commit. The members go in the
// reverse order: the temporary files, then the lock, then the folder.
struct TConversionRun::YearFolder {
    TYearsConverter::Year* Year = nullptr;
    std::unique_ptr<TDayFolder> Folder;
    std::unique_ptr<TFolderLock> Lock;
    std::unique_ptr<TFolderTransaction> Transaction;
    ReplaceSurvey Survey;
    DayFileCounts Counts;
    int64_t Recovered = 0;
    std::string Path;
};

TConversionRun::WriteEnd TConversionRun::WriteAllYears(std::vector<YearFolder>& folders) {
    WriteEnd end;
    bool waited = false;
    std::string failure = FailureOfWriting(
        [&] {
            // Every folder is locked before any is looked at, in ascending order, so that two such
            // runs wait for each other one folder after another, never crosswise.
            for (YearFolder& year : folders) {
                end.Folder = year.Path = TDayFolder::PathOf(FolderOf(year.Year->Text));
                year.Folder = std::make_unique<TDayFolder>(FolderOf(year.Year->Text));
                end.Folder = year.Path = year.Folder->CurrentPath();
                year.Lock = std::make_unique<TFolderLock>(*year.Folder, LockHooks(waited));
                if (year.Lock->Holds()) continue;
                if (year.Lock->Error() != 0) {
                    end.Failure = runmsg::FolderNotUsable(end.Folder, year.Lock->Error());
                } else if (WaitForFolder) {
                    end.GaveUp = true;
                } else {
                    end.Busy = true;
                }
                return;
            }
            if (waited) View.ClearStatus();
            ReplaceSurvey all;
            for (YearFolder& year : folders) {
                year.Recovered = TFolderTransaction::Recover(*year.Folder);
                end.Recovered += year.Recovered;
                year.Survey = SurveyDayFiles(*year.Folder, year.Year->Texts, year.Year->Text);
                if (!year.Survey.Blocked.empty())
                    throw EDayFileError(year.Folder->FilePath(year.Survey.Blocked), EISDIR);
                all.Existing += year.Survey.Existing;
                all.Changed += year.Survey.Changed;
                all.MergeChanged += year.Survey.MergeChanged;
                for (DayFileChange change : year.Survey.Changes) {
                    change.Year = std::stoi(year.Year->Text);
                    all.Changes.push_back(change);
                }
            }
            WritePolicy policy = Policy;
            int64_t changing = policy == WritePolicy::Merge ? all.MergeChanged : all.Changed;
            if (changing > 0 && ConfirmReplace) {
                ReplaceAnswer answer = ConfirmReplace(all);
                if (answer == ReplaceAnswer::Cancel) end.Declined = true;
                if (answer == ReplaceAnswer::Merge) policy = WritePolicy::Merge;
                if (answer == ReplaceAnswer::Replace) policy = WritePolicy::Replace;
            }
            if (end.Declined) return;
            for (YearFolder& year : folders) {
                year.Transaction = std::make_unique<TFolderTransaction>(*year.Folder);
                if (!PrepareDayFiles(*year.Transaction, *year.Folder, year.Year->Texts,
                                     year.Year->Text, policy, year.Counts,
                                     [this] { return StopWanted(); })) {
                    end.Stopped = true;
                    return;
                }
            }
            // The commits, one short step each. A year that fails puts itself back; the years
            // committed before it are taken back, so that the run changes no folder at all.
            for (size_t i = 0; i < folders.size(); ++i) {
                try {
                    folders[i].Transaction->Commit();
                } catch (...) {
                    for (size_t j = 0; j < i; ++j)
                        if (folders[j].Transaction->Prepared() > 0)
                            TFolderTransaction::Undo(*folders[j].Folder);
                    throw;
                }
            }
        },
        [] { return runmsg::OutOfMemory(); });
    if (!failure.empty()) end.Failure = failure;
    bool changed = end.Failure.empty() && !end.Stopped && !end.Declined && !end.GaveUp && !end.Busy;
    for (YearFolder& year : folders) {
        year.Transaction.reset();
        year.Lock.reset();
        if (changed) continue;
        year.Counts = DayFileCounts();
        if (year.Folder) year.Folder->RemoveIfMadeAndEmpty();
    }
    return end;
}

int64_t AllYearsOutcome::Records() const {
    int64_t records = 0;
    for (const RunOutcome& year : Years) records += year.Count;
    return records;
}

AllYearsOutcome TConversionRun::RunAllYears(const std::string& fileName) {
    AllYearsOutcome outcome;
    outcome.Result = RunResult::Failed;
    SearchUnderWay searching(InProgress);
    Begin();
    struct EndScope {
        TConversionRun& Run;
        ~EndScope() { Run.End(); }
    } endScope{*this};

    auto years = std::make_unique<TYearsConverter>(RunMode::Convert, View);
    SearchPass pass = SearchAllYears(Grep, *years, fileName, ScreenOtherLines);
    if (!pass.Refusal.empty()) {
        outcome.Message = pass.Refusal;
        return outcome;
    }
    outcome.Untaken = years->Untaken();
    const SearchEnd& end = pass.End;
    if (!end.Finished()) years.reset();  // let the records go at once (memory may have run out)
    if (end.Cancelled) {
        outcome.Result = RunResult::Cancelled;
        outcome.Message = runmsg::Cancelled();
        return outcome;
    }
    if (!end.Failure.empty()) {
        outcome.Message = end.Failure + "\n" + runmsg::NotFinished();
        return outcome;
    }
    std::vector<TYearsConverter::Year*> converted = years->Converted();
    // The first line that stops the run of one of the years stops this run.
    const TYearsConverter::Year* failing = nullptr;
    for (const TYearsConverter::Year* year : converted)
        if (year->FirstFailure &&
            (!failing || year->FirstFailure->LineNo < failing->FirstFailure->LineNo))
            failing = year;
    if (failing) {
        outcome.Message =
            FailureMessage(*failing->FirstFailure, failing->Text) + "\n" + runmsg::NotFinished();
        return outcome;
    }
    if (converted.empty()) {
        outcome.Result = RunResult::NoData;
        outcome.Message = runmsg::NoDataOfAnyYear();
        return outcome;
    }

    std::vector<YearFolder> folders(converted.size());
    for (size_t i = 0; i < converted.size(); ++i) folders[i].Year = converted[i];
    WriteEnd write = WriteAllYears(folders);
    for (const YearFolder& folder : folders) {
        RunOutcome year;
        const TRecordConverter& converter = folder.Year->Converter;
        year.Result = RunResult::Converted;
        year.Year = folder.Year->Text;
        year.Count = folder.Counts.Records;
        year.DayFiles = folder.Counts.Holding();
        year.Created = folder.Counts.Created;
        year.Replaced = folder.Counts.Replaced;
        year.Merged = folder.Counts.Merged;
        year.Recovered = folder.Recovered;
        year.OtherYearLines = converter.OtherYearLines();
        year.NoTabLines = converter.NoTabLines();
        year.Warnings = converter.Warnings();
        if (year.DayFiles > 0) year.Folder = folder.Path;
        outcome.Years.push_back(std::move(year));
    }
    std::tie(outcome.Result, outcome.Message) = write.Ending();
    if (outcome.Result != RunResult::Converted) outcome.Years.clear();
    return outcome;
}

void TConversionRun::SurveyForCheck(CheckReport& report, const TConvertedTexts& texts) {
    if (!report.FileProblem.empty() || report.Records == 0) return;
    std::string folder = FolderOf(report.Year);
    if (int error = TDayFolder::Probe(folder)) {
        report.FileProblem = runmsg::FolderNotUsable(TDayFolder::PathOf(folder), error);
        return;
    }
    report.Replace = SurveyDayFiles(folder, texts, report.Year);
    // A run could not put its day file where a folder stands: it would fail there.
    if (!report.Replace.Blocked.empty())
        report.FileProblem = runmsg::DayFileNotWritten(
            JoinPath(TDayFolder::PathOf(folder), report.Replace.Blocked), EISDIR);
}

AllYearsCheck TConversionRun::CheckAllYears(const std::string& fileName) {
    AllYearsCheck report;
    SearchUnderWay searching(InProgress);
    TYearsConverter years(RunMode::Check, View);
    SearchPass pass = SearchAllYears(Grep, years, fileName, ScreenOtherLines);
    if (!pass.Searched) {
        report.FileProblem = pass.Refusal;
        return report;
    }
    report.Searched = true;
    report.Cancelled = pass.End.Cancelled;
    report.FileProblem = pass.Refusal.empty() ? pass.End.Failure : pass.Refusal;
    report.Untaken = years.Untaken();
    for (const TYearsConverter::Year* year : years.Converted()) {
        const TRecordConverter& converter = year->Converter;
        CheckReport check;
        check.Year = year->Text;
        check.Records = converter.Records();
        check.DayFiles = converter.DayFiles();
        check.OtherYearLines = converter.OtherYearLines();
        check.NoTabLines = converter.NoTabLines();
        check.Problems = converter.Problems();
        check.Warnings = converter.Warnings();
        if (report.FileProblem.empty() && !report.Cancelled) SurveyForCheck(check, year->Texts);
        report.Years.push_back(std::move(check));
    }
    return report;
}
