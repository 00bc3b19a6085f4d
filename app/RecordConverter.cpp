// Record lines to day files: the per-record work stays in memory; the files are written at the end.
#include "app/RecordConverter.h"

#include "app/RunMessages.h"
#include "platform/StrToInt.h"

TRecordConverter::TRecordConverter(std::function<std::string()> yearText,
                                   TConvertedTexts& convertedTexts, IConversionView& view)
    : YearText(std::move(yearText)), ConvertedTexts(convertedTexts), View(view) {}

// Every counter, the check bitset and the problem list start again here, so nothing carries over
// from a previous run or check. The year text is read only at this point, so a change to the field
// during a run cannot split the run across two years.
void TRecordConverter::BeginRun(RunMode mode) {
    Mode = mode;
    // One year for the whole run: the folder and every file name of the run agree.
    YearOfRun = YearText();
    int32_t value = 0;
    // A year text that TryStrToInt rejects leaves YearValue empty, and CheckRecordDate then gets
    // nothing to compare a third date piece against.
    YearValue = TryStrToInt(YearOfRun, value) ? std::optional<int32_t>(value) : std::nullopt;
    // Drops the previous run's folder handle. Keep opens the folder again at this run's first
    // record.
    Folder.reset();
    OtherYears = WrittenRecords = WrittenDays = 0;
    CheckRecords = 0;
    CheckDays.reset();
    CheckProblems.clear();
}

void TRecordConverter::Grep1Match(const RE_LineInfo_t& lineInfo) {
    RecordFields fields = SplitRecordLine(lineInfo.Line);
    RecordDate date = CheckRecordDate(fields, YearValue);
    // This test comes before the mode test, so in both a run and a check a line of another year
    // only raises OtherYears and never becomes a problem.
    if (date.Verdict == DateVerdict::OtherYear) {
        ++OtherYears;
        return;
    }
    if (Mode == RunMode::Check) {
        Count(lineInfo, date);
        return;
    }
    // In a run, NotANumber and NoSuchDate both throw before Keep, so the line is neither stored
    // nor shown. The flag picks which of the two messages applies.
    if (date.Verdict != DateVerdict::Valid)
        throw EBadRecordDate(date.Verdict == DateVerdict::NoSuchDate, date.Month, date.Day,
                             lineInfo);
    Keep(fields, date);
}

void TRecordConverter::Keep(const RecordFields& fields, const RecordDate& date) {
    // The folder is made only when a first record is kept. A run with no record of the year makes
    // no folder, and WriteDayFiles then returns at once.
    if (!Folder) Folder = std::make_unique<TDayFolder>(YearOfRun);
    ConvertedTexts.Add(date.Month, date.Day, fields.RecordText);
    if (fields.RecordText.empty()) {
        View.ClearStatus();
    } else {
        View.SetStatusText(fields.RecordText);
    }
    // The range is the size of ConvertedTexts after the add, and the position is one less. For
    // example, after a size of 5 the range is 5 and the position is 4.
    int count = static_cast<int>(ConvertedTexts.size());
    View.SetProgressRange(count);
    View.SetProgressPosition(count - 1);
}

void TRecordConverter::Count(const RE_LineInfo_t& lineInfo, const RecordDate& date) {
    switch (date.Verdict) {
        case DateVerdict::Valid:
            ++CheckRecords;
            // The bit index is month*32+day, so 3/15 gives 111. A day seen again sets the same
            // bit, which makes CheckedDayFiles count distinct days.
            CheckDays.set(static_cast<size_t>(date.Month * 32 + date.Day));
            return;
        case DateVerdict::NotANumber:
            CheckProblems.push_back(
                {lineInfo.LineNo, runmsg::QuoteLine(lineInfo.Line), runmsg::BadRecordDateReason()});
            return;
        case DateVerdict::NoSuchDate:
            CheckProblems.push_back({lineInfo.LineNo, runmsg::QuoteLine(lineInfo.Line),
                                     runmsg::NoSuchDateReason(date.Month, date.Day, YearOfRun)});
            return;
        // Grep1Match has already returned for this verdict. The case is here only so that every
        // verdict is handled.
        case DateVerdict::OtherYear:
            return;
    }
}

void TRecordConverter::WriteDayFiles() {
    if (!Folder || Mode == RunMode::Check) return;
    // The counters move only after a day's ReplaceFile returns. When a file throws, the counts
    // therefore cover just the days already written.
    ConvertedTexts.ForEachDay([&](const TConvertedTexts::DayContent& day) {
        Folder->ReplaceFile(DayFileName(YearOfRun, day.Month, day.Day), day.Pieces);
        WrittenRecords += static_cast<int>(day.Records);
        ++WrittenDays;
    });
}
