// The conversion run.
#include "app/ConversionRun.h"

#include <sys/stat.h>

#include <cerrno>
#include <new>

#include "app/RunMessages.h"
#include "grep/Utf8Detector.h"
#include "grep/TxtFile.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"

namespace {

// What examining the input found: a reason to refuse it (CP932 message), or whether it is a
// stream that cannot be read twice (a pipe, a device), whose lines are then examined as they come.
struct InputCheck {
    std::string Refusal;
    bool Stream = false;
};

InputCheck ExamineInput(const std::string& fileName) {
    struct stat st;
    if (stat(fileName.c_str(), &st) != 0) return {runmsg::FileNotOpened(fileName, errno)};
    if (S_ISDIR(st.st_mode)) return {runmsg::FileNotOpened(fileName, EISDIR)};
    if (!S_ISREG(st.st_mode)) return {std::string(), true};
    try {
        if (FileLooksUtf8(fileName)) return {runmsg::NotShiftJis(fileName)};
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
};

SearchEnd RunSearch(TGrep& grep, const std::string& fileName, const std::string& year,
                    TGrepOnMatch onMatch) {
    TScopedMatchHandler handler(grep, std::move(onMatch));
    SearchEnd end;
    try {
        grep.Grep(fileName);
    } catch (const EGrepCancel&) {
        end.Cancelled = true;
    } catch (const EBadRecordDate& e) {
        end.Failure = e.NoSuchDate ? runmsg::NoSuchDate(e.LineNo, e.Line, e.Month, e.Day, year)
                                   : runmsg::BadRecordDate(e.LineNo, e.Line);
    } catch (const EFolderError& e) {
        end.Failure = runmsg::FolderNotUsable(e.Folder, e.ErrorCode);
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
// the search with every record through the converter. A stream cannot be examined beforehand, so
// its lines are examined for UTF-8 as they come.
struct SearchPass {
    std::string Refusal;  // CP932: why the input was refused before any search; or empty
    SearchEnd End;
    bool StreamIsUtf8 = false;
};

SearchPass SearchRecords(TGrep& grep, TRecordConverter& converter, RunMode mode,
                         const std::string& fileName, const std::string& year) {
    grep.SetRegExp(year);  // a pattern error leaves here, before anything is read
    InputCheck input = ExamineInput(fileName);
    SearchPass pass;
    pass.Refusal = input.Refusal;
    if (!pass.Refusal.empty()) return pass;
    converter.BeginRun(mode);
    TUtf8Detector streamText;
    pass.End = RunSearch(grep, fileName, year, [&](TGrep&, const RE_LineInfo_t& lineInfo) {
        if (input.Stream) {
            streamText.Feed(lineInfo.Line);
            streamText.Feed("\n");
        }
        converter.Grep1Match(lineInfo);
    });
    pass.StreamIsUtf8 = input.Stream && streamText.IsUtf8();
    return pass;
}

std::string Joined(const std::string& first, const std::string& second) {
    if (first.empty() || second.empty()) return first + second;
    return first + "\n" + second;
}

}  // namespace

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

RunOutcome TConversionRun::Search(const std::string& fileName, const std::string& yearText) {
    RunOutcome outcome;
    outcome.Result = RunResult::Failed;
    SearchUnderWay searching(InProgress);
    SearchPass pass = SearchRecords(Grep, Converter, RunMode::Convert, fileName, yearText);
    if (!pass.Refusal.empty()) {
        outcome.Message = pass.Refusal;
        return outcome;
    }
    SearchEnd& end = pass.End;
    outcome.OtherYearLines = Converter.OtherYearLines();
    if (pass.StreamIsUtf8) {
        outcome.Message = runmsg::NotShiftJis(fileName);
        return outcome;
    }

    // Whatever ended the search, the records converted so far keep their files.
    std::string writeFailure;
    try {
        Converter.WriteDayFiles();
    } catch (const EDayFileError& e) {
        writeFailure = runmsg::DayFileNotWritten(e.FileName, e.ErrorCode);
    } catch (const std::bad_alloc&) {
        writeFailure = runmsg::OutOfMemory();
    } catch (const std::exception& e) {
        writeFailure = runmsg::UnexpectedError(e.what());
    }
    outcome.Count = Converter.RecordsWritten();
    outcome.DayFiles = Converter.DayFilesWritten();
    outcome.Folder = Converter.FolderPath();

    std::string failure = Joined(end.Failure, writeFailure);
    if (!failure.empty()) {
        outcome.Message = failure + "\n" + runmsg::NotFinished(outcome.Count, outcome.DayFiles);
    } else if (end.Cancelled) {
        outcome.Result = RunResult::Cancelled;
        outcome.Message = runmsg::Cancelled(outcome.Count, outcome.DayFiles);
    } else if (ConvertedTexts.empty()) {
        outcome.Result = RunResult::NoData;
        outcome.Message = runmsg::NoData(yearText);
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
    SearchPass pass = SearchRecords(Grep, Converter, RunMode::Check, fileName, yearText);
    if (!pass.Refusal.empty()) {
        report.FileProblem = pass.Refusal;
        return report;
    }
    const SearchEnd& end = pass.End;
    report.Searched = true;
    report.Records = Converter.CheckedRecords();
    report.DayFiles = Converter.CheckedDayFiles();
    report.OtherYearLines = Converter.OtherYearLines();
    report.Problems = Converter.Problems();
    report.Cancelled = end.Cancelled;
    report.FileProblem = end.Failure;
    if (pass.StreamIsUtf8) report.FileProblem = runmsg::NotShiftJis(fileName);
    if (report.FileProblem.empty() && report.Records > 0) {
        if (int error = TDayFolder::Probe(Converter.Year()))
            report.FileProblem =
                runmsg::FolderNotUsable(TDayFolder::PathOf(Converter.Year()), error);
    }
    return report;
}
