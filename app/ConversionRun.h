// TConversionRun is the convert button's work without the window: search the chosen schedule
// file for the year and convert every record found into its per-day file. The window, scdconv
// and the tests drive it; the window adds the file dialog and the message box.
//
// A run that ends by a failure (the file cannot be opened or read, a record's date does not
// convert, an output file cannot be written) reports that failure - never the end message or
// the no-data message. Records converted before the failure keep their files.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/ConversionView.h"
#include "app/RecordConverter.h"
#include "grep/Grep.h"

enum class RunResult { Converted, NoData, Failed, Cancelled };

struct RunOutcome {
    RunResult Result = RunResult::NoData;
    std::string Message;  // CP932, for the message box
    int Count = 0;        // records converted
};

class TConversionRun {
  public:
    // All four must outlive the run. The converter appends to convertedTexts.
    TConversionRun(TGrep& grep, TRecordConverter& converter,
                   std::vector<std::string>& convertedTexts, IConversionView& view);

    // Empties the list of converted records and the status list (before the file dialog).
    void Begin();
    // Makes the year text the grep's pattern - a pattern error (ERegExpParser) leaves here and
    // reaches the caller - then searches the file and says how the run ended.
    RunOutcome Search(const std::string& fileName, const std::string& yearText);
    // Progress bar to 0, status list cleared.
    void End();

    // Begin, Search, End.
    RunOutcome Run(const std::string& fileName, const std::string& yearText);

    bool Running() const { return InProgress; }

  private:
    TGrep& Grep;
    TRecordConverter& Converter;
    std::vector<std::string>& ConvertedTexts;
    IConversionView& View;
    bool InProgress = false;
};
