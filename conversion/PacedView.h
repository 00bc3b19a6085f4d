// TPacedView: what the window shows of a running conversion, and when. The record conversion
// reports every record (IConversionView); this view only remembers the latest record's text,
// a copy into a buffer that is reused, so a record costs no widget work. The window asks Due()
// whenever the search lets messages through and, at most once per Interval, shows the latest
// record and the share of the file read and lets its event loop run. How often the search asks
// (per record, per block) changes nothing in how often the window repaints.
// Tested by window_run_test and presenter_test.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "conversion/ConversionView.h"

class TPacedView : public IConversionView {
  public:
    using Clock = std::chrono::steady_clock;

    // The display is due at most once per Interval (about 25 times a second). Now tells the
    // time; tests step it themselves.
    std::chrono::milliseconds Interval{40};
    std::function<Clock::time_point()> Now = [] { return Clock::now(); };

    // IConversionView: called for every record; only remembered.
    // The status shown: the text, or its first StatusBytes bytes and "…" for a longer one.
    void SetStatusText(std::string_view text) override;
    static constexpr size_t StatusBytes = 400;
    void ClearStatus() override;
    void SetProgressRange(int64_t) override {}  // the window shows the share of the file read
    void SetProgressPosition(int64_t) override {}

    // A run starts: the first display falls due one Interval from now.
    void Restart();
    // True when an Interval has passed since the run started or since it last said true.
    bool Due();
    // The latest record's text (CP932) when it changed since the last call, else nothing. The
    // view stays valid until the next record.
    std::optional<std::string_view> TakeStatus();

  private:
    std::string Latest;
    bool Changed = false;
    Clock::time_point Last{};
};

// The share of a file read, in thousandths (0..1000), or -1 when the size is unknown (0): a
// pipe or a device.
int ThousandthsRead(uint64_t bytesRead, uint64_t fileSize);
