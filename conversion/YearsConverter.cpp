// Every year's run fed from one read of the file.
#include "conversion/YearsConverter.h"

TYearsConverter::Year::Year(int value, IConversionView& view)
    : Text(std::to_string(value)), Converter([this] { return Text; }, Texts, view) {}

TYearsConverter::TYearsConverter(RunMode mode, IConversionView& view) : Mode(mode), View(view) {}

TYearsConverter::Year& TYearsConverter::YearOf(int value) {
    // Indexed by year - 1900, so value must be in 1900..2100. For example, 1996 is slot 96.
    std::unique_ptr<Year>& year = Years[static_cast<size_t>(value - 1900)];
    if (!year) {
        year = std::make_unique<Year>(value, View);
        // A year's run begins only when its text first appears, so years never named get no
        // converter.
        year->Converter.BeginRun();
    }
    return *year;
}

namespace {

// The count of every reason, to see which one a converter added to.
std::array<int64_t, UntakenReasonCount> CountsOf(const TUntakenLines& untaken) {
    std::array<int64_t, UntakenReasonCount> counts{};
    for (UntakenReason reason : AllUntakenReasons)
        counts[static_cast<size_t>(reason)] = untaken.Count(reason);
    return counts;
}

}  // namespace

void TYearsConverter::Match(const RE_LineInfo_t& lineInfo) {
    YearSet texts = YearTextsIn(lineInfo.Line);
    if (texts.none()) return OtherLine(lineInfo);
    const bool looks = LooksLikeRecord(lineInfo.Line);
    bool taken = false;
    bool withoutText = false;
    std::optional<UntakenReason> reason;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!texts.test(i)) continue;
        Year& year = YearOf(static_cast<int>(i) + 1900);
        TRecordConverter& converter = year.Converter;
        // These are snapshots taken before the line is fed, so what this year's converter did with
        // it can be told afterwards.
        const int64_t records = converter.Records();
        const int64_t noTabs = converter.NoTabLines();
        const size_t problems = converter.Problems().size();
        const auto untaken = CountsOf(converter.UntakenLines());
        try {
            if (Mode == RunMode::Check)
                converter.CheckMatch(lineInfo);
            else
                converter.Grep1Match(lineInfo);
        } catch (const EBadRecordDate& e) {
            // The exception is caught so the other years still get the line. Only the first
            // failure of each year is kept.
            if (!year.FirstFailure)
                year.FirstFailure = Failure{e.NoSuchDate, e.Month, e.Day, e.LineNo, e.Line};
            if (looks) year.StoppedOnRecord = true;
        }
        if (converter.Problems().size() > problems && looks) year.StoppedOnRecord = true;
        if (converter.Records() > records) {
            taken = true;
            // AllRecords grows once per year that takes the line, so a line taken by two years
            // counts twice.
            ++AllRecords;
            if (converter.NoTabLines() > noTabs) withoutText = true;
            continue;
        }
        const auto after = CountsOf(converter.UntakenLines());
        // The reason comes from the first year in ascending order whose converter added one, and
        // within it the first reason in AllUntakenReasons order.
        for (UntakenReason r : AllUntakenReasons)
            if (!reason && after[static_cast<size_t>(r)] > untaken[static_cast<size_t>(r)])
                reason = r;
    }
    if (taken) {
        // NoTab is added once, however many years took the line without its text.
        if (withoutText) FileUntaken.Add(UntakenReason::NoTab, lineInfo);
        View.SetProgressRange(AllRecords);
        // The range is the record total and the position is one less, so the last record is shown
        // as in progress.
        View.SetProgressPosition(AllRecords - 1);
    } else if (looks && reason) {
        FileUntaken.Add(*reason, lineInfo);
    }
}

void TYearsConverter::OtherLine(const RE_LineInfo_t& lineInfo) {
    if (std::optional<UntakenReason> reason = ClassifyLineWithoutAnyYear(lineInfo.Line))
        FileUntaken.Add(*reason, lineInfo);
}

std::vector<TYearsConverter::Year*> TYearsConverter::Converted() const {
    std::vector<Year*> converted;
    for (const std::unique_ptr<Year>& year : Years)
        if (year && (year->Converter.Records() > 0 || year->StoppedOnRecord))
            converted.push_back(year.get());
    return converted;
}
