// TYearsConverter is the match handler of a run of every year at once (scdconv --all-years): one
// read of the file hands it each line, and it hands each line holding the four-digit text of a
// year 1900..2100 to that year's own record converter (RecordConverter.h), exactly as a run of
// that year alone would see it - so every year ends with the records, warnings, problems and
// day texts of its own run. A run of one year stops at its first failing line; here each year
// keeps its first failure instead, because whether that year is converted at all is known only at
// the end of the file.
//
// A year is converted when its run would do something: it has a record, or a line that looks like
// a record (UntakenLines.h) stops it. A year whose text is only in lines that are no records (a
// heading 「1995年度」) is not converted and its failures do not count.
//
// The lines no year takes are tallied once for the file: a record-looking line without any year
// text by ClassifyLineWithoutAnyYear, one with year texts by the reason its first year gave; a
// line taken without its text (no TAB) once as NoTab. Tested by all_years_test (against the
// runs of each year alone) and untaken_lines_test (screened lines).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/ConversionView.h"
#include "conversion/ConvertedTexts.h"
#include "conversion/RecordConverter.h"
#include "conversion/UntakenLines.h"
#include "grep/LineInfo.h"

// A run converts (a year's first failing line is kept and stops that year); a check lists every
// failing line of each year, as the check of that year alone does.
enum class RunMode { Convert, Check };

class TYearsConverter {
  public:
    // The first line that stops a year's run, kept to say so as that run would.
    struct Failure {
        bool NoSuchDate = false;
        int32_t Month = 0;
        int32_t Day = 0;
        int64_t LineNo = 0;
        std::string Line;
    };

    // One year's own run.
    struct Year {
        explicit Year(int value, IConversionView& view);
        std::string Text;
        TConvertedTexts Texts;
        TRecordConverter Converter;
        std::optional<Failure> FirstFailure;
        bool StoppedOnRecord = false;  // a record-looking line stops its run
    };

    // view shows the run's progress (the records of all years) and its last record.
    TYearsConverter(RunMode mode, IConversionView& view);

    // A line that holds the four-digit text of a year 1900..2100 (it may hold none: then it is
    // taken as any other line).
    void Match(const RE_LineInfo_t& lineInfo);
    // A line the grep did not report.
    void OtherLine(const RE_LineInfo_t& lineInfo);

    // The years a run converts, in ascending order.
    std::vector<Year*> Converted() const;
    // Every record-looking line no year takes, or takes without its text, by reason.
    const TUntakenLines& Untaken() const { return FileUntaken; }
    int64_t Records() const { return AllRecords; }

  private:
    Year& YearOf(int value);

    RunMode Mode;
    IConversionView& View;
    std::array<std::unique_ptr<Year>, 2100 - 1900 + 1> Years;
    TUntakenLines FileUntaken;
    int64_t AllRecords = 0;
};
