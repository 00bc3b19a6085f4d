// A conversion view that records what the status list and the progress bar show.
#pragma once

#include <string>
#include <vector>

#include "conversion/ConversionView.h"

class FakeView : public IConversionView {
  public:
    void SetStatusText(std::string_view text) override { Items = {std::string(text)}; }
    void ClearStatus() override { Items.clear(); }
    void SetProgressRange(int64_t max) override { Max = max; }
    void SetProgressPosition(int64_t position) override {
        Position = position;
        Positions.push_back(position);
    }
    std::vector<std::string> Items;
    int64_t Max = 0;
    int64_t Position = 0;
    std::vector<int64_t> Positions;
};
