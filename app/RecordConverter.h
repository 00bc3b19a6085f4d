// TRecordConverter is the grep's match handler of a conversion run: it turns one record line
// of a version 0.75 schedule file ("month/day[/...]" TAB record text) into its per-day file
// "SCD" + year + month + day + ".dat" in the year's directory below the current directory.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "app/ConversionView.h"
#include "grep/LineInfo.h"

class TRecordConverter {
  public:
    // yearText is read afresh for every file name and directory (the year field's text);
    // convertedTexts receives every converted record text; both must outlive the converter.
    TRecordConverter(std::function<std::string()> yearText,
                     std::vector<std::string>& convertedTexts, IConversionView& view);

    // Starts a new run: files written from now on are replaced by their first record again.
    void BeginRun();

    // Converts one record line. Raises EConvertError (month or day not a number; nothing is
    // written, counted or shown) or EFCreateError (the file cannot be written; the record is
    // already counted and shown). The current directory is the same afterwards in every case.
    void Grep1Match(const RE_LineInfo_t& lineInfo);

  private:
    std::function<std::string()> YearText;
    std::vector<std::string>& ConvertedTexts;
    IConversionView& View;
    // Files this run has written: a second record of the same day is appended, not lost.
    std::set<std::string> WrittenThisRun;
};

// The pieces of a record line, exposed for the tests and for error messages.
struct RecordFields {
    std::string DateText;
    std::string RecordText;
    std::string Month;  // the first "/"-separated piece of the date text, or empty
    std::string Day;    // the second piece, or empty
};
RecordFields SplitRecordLine(const std::string& line);
