// Record lines to day texts: the per-record work stays in memory; the run writes the files.
#include "conversion/RecordConverter.h"

#include "conversion/RunMessages.h"
#include "platform/StrToInt.h"

// The year source is stored and called only in BeginRun; ConvertedTexts and View are held by
// reference, so both must outlive the converter.
TRecordConverter::TRecordConverter(std::function<std::string()> yearText,
                                   TConvertedTexts& convertedTexts, IConversionView& view)
    : YearText(std::move(yearText)), ConvertedTexts(convertedTexts), View(view) {}

void TRecordConverter::BeginRun() {
    // One year for the whole run: the folder and every file name of the run agree.
    YearOfRun = YearText();
    int32_t value = 0;
    // YearValue is empty when the year text does not convert (for example "abc", while "1996"
    // gives 1996). Then Take tallies no other years and skips the year-first test, and OtherLine
    // ignores every line.
    YearValue = TryStrToInt(YearOfRun, value) ? std::optional<int32_t>(value) : std::nullopt;
    // Every tally of the previous run or check is reset here, so BeginRun must come before the
    // first handler call. The converted texts themselves are not cleared here.
    NoTabs = 0;
    Untaken.Clear();
    NoTabList.clear();
    CheckProblems.clear();
}

void TRecordConverter::Grep1Match(const RE_LineInfo_t& lineInfo) {
    // Take keeps a valid record itself. Only a date that does not convert, or names no day, comes
    // back; NoSuchDate is true only for the NoSuchDate verdict.
    if (std::optional<RecordDate> failing = Take(lineInfo))
        throw EBadRecordDate(failing->Verdict == DateVerdict::NoSuchDate, failing->Month,
                             failing->Day, lineInfo);
}

void TRecordConverter::CheckMatch(const RE_LineInfo_t& lineInfo) {
    // The same Take as Grep1Match, but a failing date goes to Collect instead of being thrown, so
    // the check reads on to the end.
    if (std::optional<RecordDate> failing = Take(lineInfo)) Collect(lineInfo, *failing);
}

void TRecordConverter::AddProblem(const EBadRecordDate& failure) {
    // The entry is built from the exception's own fields, with the same quoting and reasons as
    // Collect. A run that goes on as a check therefore lists its first failing line like the later
    // ones.
    CheckProblems.push_back({failure.LineNo, runmsg::QuoteLine(failure.Line),
                             failure.NoSuchDate
                                 ? runmsg::NoSuchDateReason(failure.Month, failure.Day, YearOfRun)
                                 : runmsg::BadRecordDateReason()});
}

std::optional<RecordDate> TRecordConverter::Take(const RE_LineInfo_t& lineInfo) {
    // The years other than this one that would take the line are tallied before any verdict;
    // AddOtherYearRecords itself skips year-first lines.
    if (YearValue) Untaken.AddOtherYearRecords(lineInfo.Line, *YearValue);
    RecordFields fields = SplitRecordLine(lineInfo.Line);
    // "1996/3/15" splits into Month "1996", Day "3" and Year "15". Without this test
    // CheckRecordDate would report month 1996 as no such date and stop the run.
    if (YearValue && IsYearFirstDate(fields)) {
        Untaken.Add(UntakenReason::YearFirst, lineInfo);
        return std::nullopt;
    }
    RecordDate date = CheckRecordDate(fields, YearValue);
    if (date.Verdict == DateVerdict::OtherYear) {
        Untaken.Add(UntakenReason::OtherYear, lineInfo);
        return std::nullopt;
    }
    // Only NotANumber and NoSuchDate get here; nothing of such a line has been kept.
    if (date.Verdict != DateVerdict::Valid) return date;
    // DateText spans the whole line only when no TAB was found; then RecordText is empty and the
    // day is kept with an empty record.
    if (fields.DateText.size() == lineInfo.Line.size()) WarnWithoutTab(lineInfo);
    Keep(fields, date);
    return std::nullopt;
}

void TRecordConverter::OtherLine(const RE_LineInfo_t& lineInfo) {
    if (!YearValue) return;  // a year text that is no number: no line is another year's
    std::optional<UntakenReason> reason = ClassifyLineWithoutYear(lineInfo.Line, *YearValue);
    if (!reason) return;
    Untaken.Add(*reason, lineInfo);
    if (*reason == UntakenReason::OtherYear) Untaken.AddOtherYearRecords(lineInfo.Line, *YearValue);
}

void TRecordConverter::WarnWithoutTab(const RE_LineInfo_t& lineInfo) {
    ++NoTabs;
    Untaken.Add(UntakenReason::NoTab, lineInfo);
    if (NoTabList.size() < MaxListedWarnings)
        NoTabList.push_back(
            {lineInfo.LineNo, runmsg::QuoteLine(lineInfo.Line), runmsg::NoTabReason()});
}

void TRecordConverter::Keep(const RecordFields& fields, const RecordDate& date) {
    ConvertedTexts.Add(date.Month, date.Day, fields.RecordText);
    if (fields.RecordText.empty()) {
        View.ClearStatus();
    } else {
        View.SetStatusText(fields.RecordText);
    }
    // The range is the current size and the position one below it, so after the fifth record the
    // range is 5 and the position 4.
    auto count = static_cast<int64_t>(ConvertedTexts.size());
    View.SetProgressRange(count);
    View.SetProgressPosition(count - 1);
}

void TRecordConverter::Collect(const RE_LineInfo_t& lineInfo, const RecordDate& date) {
    // Take hands back only NotANumber and NoSuchDate; Valid and OtherYear complete the switch and
    // add nothing.
    switch (date.Verdict) {
        case DateVerdict::NotANumber:
            CheckProblems.push_back(
                {lineInfo.LineNo, runmsg::QuoteLine(lineInfo.Line), runmsg::BadRecordDateReason()});
            return;
        case DateVerdict::NoSuchDate:
            CheckProblems.push_back({lineInfo.LineNo, runmsg::QuoteLine(lineInfo.Line),
                                     runmsg::NoSuchDateReason(date.Month, date.Day, YearOfRun)});
            return;
        case DateVerdict::Valid:
        case DateVerdict::OtherYear:
            return;
    }
}
