// What the record conversion and the conversion run show: the status list and the progress
// bar. The window implements it with its widgets, scdconv with a line on the terminal, and the
// tests with a recorder. Tested through the run by conversion_run_test and presenter_test.
#pragma once

#include <cstdint>
#include <string_view>

class IConversionView {
  public:
    virtual ~IConversionView() = default;
    // Replaces the status list's content by one item, or by none when text is empty.
    virtual void SetStatusText(std::string_view text) = 0;
    virtual void ClearStatus() = 0;
    // The progress bar's range becomes 0..max.
    virtual void SetProgressRange(int64_t max) = 0;
    virtual void SetProgressPosition(int64_t position) = 0;
};
