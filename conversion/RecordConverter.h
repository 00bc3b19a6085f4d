// TRecordConverter is the grep's match handler of a conversion run: it takes each line that
// holds the year, decides by its date where the record goes (RecordDate.h), and keeps the record
// text for its day in the run's TConvertedTexts. The status list and the progress follow every
// record as it is found. Nothing is written here: the run writes the day files once the search
// has ended (ConversionRun.h, WritePolicy.h).
//
// A record line is "month/day[/year]" TAB record text. A line of another year (a third piece that
// is a number and not the year converted) is skipped without a trace but a count, and so is a line
// dated year first (1996/3/15); the lines without the year text that look like records are
// counted as well (OtherLine), so that every line a run does not take is accounted for. A date that
// does not convert or does not exist stops the run. A record line without a TAB gives its day an
// empty record - its text is not a record text - and is listed among the warnings.
//
// A check has a handler of its own, CheckMatch: the records are kept as in a run, but failing
// lines are collected in Problems instead of stopping the search. Every count is 64 bits wide.
// Tested by record_converter_test.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/ConversionView.h"
#include "conversion/ConvertedTexts.h"
#include "conversion/RecordDate.h"
#include "conversion/UntakenLines.h"
#include "grep/LineInfo.h"
#include "platform/Exceptions.h"

// A record's date does not convert (Month, Day 0) or names no day of the year (NoSuchDate).
// It carries its line, so that whoever reports it can quote the line.
class EBadRecordDate : public EConvertError {
  public:
    EBadRecordDate(bool noSuchDate, int32_t month, int32_t day, const RE_LineInfo_t& line)
        : EConvertError(noSuchDate ? "No such date" : "Not a date"),
          NoSuchDate(noSuchDate),
          Month(month),
          Day(day),
          LineNo(line.LineNo),
          Line(line.Line) {}
    bool NoSuchDate;
    int32_t Month;
    int32_t Day;
    int64_t LineNo;
    std::string Line;  // CP932, as read
};

// A line that would stop a run, found by a check, or a line worth a warning. Texts in CP932; Line
// as in a message.
struct LineProblem {
    int64_t LineNo = 0;
    std::string Line;
    std::string Reason;
};

class TRecordConverter {
  public:
    // yearText gives the year field's text, read when a run begins; convertedTexts receives the
    // run's records; all three must outlive the converter.
    TRecordConverter(std::function<std::string()> yearText, TConvertedTexts& convertedTexts,
                     IConversionView& view);

    // Starts a run (or a check) of the year field's current text.
    void BeginRun();

    // The run's handler: takes one record line. Raises EBadRecordDate for a line that stops the
    // run (nothing of it is kept or shown).
    void Grep1Match(const RE_LineInfo_t& lineInfo);
    // The check's handler: takes one record line as Grep1Match does, but lists a line that would
    // stop a run in Problems and goes on.
    void CheckMatch(const RE_LineInfo_t& lineInfo);
    // Lists a line Grep1Match refused in Problems: a run that goes on reading as a check after
    // its first failing line lists them all without reading the file again.
    void AddProblem(const EBadRecordDate& failure);
    // Takes a line without the year text: counted when it looks like a record (UntakenLines.h).
    void OtherLine(const RE_LineInfo_t& lineInfo);

    const std::string& Year() const { return YearOfRun; }
    // Lines skipped as records of another year, with the year text or without.
    int64_t OtherYearLines() const { return Untaken.Count(UntakenReason::OtherYear); }
    // Every record-looking line not taken, or taken without its text, by reason.
    const TUntakenLines& UntakenLines() const { return Untaken; }
    // Records kept so far, in the run or the check.
    int64_t Records() const { return static_cast<int64_t>(ConvertedTexts.size()); }
    int64_t DayFiles() const { return static_cast<int64_t>(ConvertedTexts.DayCount()); }

    // Every line that stops a run, in file order, found by CheckMatch and AddProblem.
    const std::vector<LineProblem>& Problems() const { return CheckProblems; }
    // Record lines without a TAB: how many, and the first MaxListedWarnings of them.
    int64_t NoTabLines() const { return NoTabs; }
    const std::vector<LineProblem>& Warnings() const { return NoTabList; }
    static constexpr size_t MaxListedWarnings = 10000;

  private:
    // Takes a record line: kept, or counted as not taken; the date of a line that would stop a
    // run comes back (nothing of it kept).
    std::optional<RecordDate> Take(const RE_LineInfo_t& lineInfo);
    void Keep(const RecordFields& fields, const RecordDate& date);
    void Collect(const RE_LineInfo_t& lineInfo, const RecordDate& date);
    void WarnWithoutTab(const RE_LineInfo_t& lineInfo);

    std::function<std::string()> YearText;
    TConvertedTexts& ConvertedTexts;
    IConversionView& View;

    std::string YearOfRun;
    std::optional<int32_t> YearValue;
    TUntakenLines Untaken;
    int64_t NoTabs = 0;
    std::vector<LineProblem> NoTabList;
    std::vector<LineProblem> CheckProblems;
};
