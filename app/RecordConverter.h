// TRecordConverter is the grep's match handler of a conversion run: it takes each line that
// holds the year, decides by its date where the record goes (RecordDate.h), and keeps the record
// text for its day in the run's TConvertedTexts. The status list and the progress follow every
// record as it is found. WriteDayFiles then writes each touched day once, atomically, into the
// year folder "YEAR/SCDyyyymmdd.dat" below the current directory (DayFolder.h).
//
// A record line is "month/day[/year]" TAB record text. A line of another year (a third piece that
// is a number and not the year converted) is skipped without a trace but a count. A date that
// does not convert or does not exist stops the run. The year folder is opened - and made - at the
// first record of the run, and held open by its handle until the next run.
//
// In a check (BeginRun(RunMode::Check)) nothing is stored, made or written: failing lines are
// collected in Problems instead of stopping the run, and the records and days are counted.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ConversionView.h"
#include "app/ConvertedTexts.h"
#include "app/DayFolder.h"
#include "app/RecordDate.h"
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

enum class RunMode { Convert, Check };

// A line that would stop a run, found by a check. Texts in CP932; Line as in a message.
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
    void BeginRun(RunMode mode = RunMode::Convert);

    // Takes one record line. Raises EBadRecordDate (nothing is kept, counted or shown) and, at
    // the run's first record, EFolderError when the year folder cannot be made or entered.
    void Grep1Match(const RE_LineInfo_t& lineInfo);

    // Writes every day of the run's records to its file, in date order, each atomically.
    // Raises EDayFileError at the first file that fails; the days before it stay written.
    void WriteDayFiles();

    const std::string& Year() const { return YearOfRun; }
    // Lines skipped as records of another year.
    int OtherYearLines() const { return OtherYears; }
    // Records and day files written by WriteDayFiles so far.
    int RecordsWritten() const { return WrittenRecords; }
    int DayFilesWritten() const { return WrittenDays; }
    // The year folder as it is now (renamed or not), or empty before the first record.
    std::string FolderPath() const { return Folder ? Folder->CurrentPath() : std::string(); }

    // What a check found.
    int CheckedRecords() const { return CheckRecords; }
    int CheckedDayFiles() const { return static_cast<int>(CheckDays.count()); }
    const std::vector<LineProblem>& Problems() const { return CheckProblems; }

  private:
    void Keep(const RecordFields& fields, const RecordDate& date);
    void Count(const RE_LineInfo_t& lineInfo, const RecordDate& date);

    std::function<std::string()> YearText;
    TConvertedTexts& ConvertedTexts;
    IConversionView& View;

    RunMode Mode = RunMode::Convert;
    std::string YearOfRun;
    std::optional<int32_t> YearValue;
    std::unique_ptr<TDayFolder> Folder;
    int OtherYears = 0;
    int WrittenRecords = 0;
    int WrittenDays = 0;

    int CheckRecords = 0;
    std::bitset<13 * 32> CheckDays;
    std::vector<LineProblem> CheckProblems;
};
