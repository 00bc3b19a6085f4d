// A conversion view that records what the status list and the progress bar show.
#pragma once

#include <string>
#include <vector>

#include "app/ConversionView.h"

class FakeView : public IConversionView {
  public:
    void SetStatusText(std::string_view text) override { Items = {std::string(text)}; }
    void ClearStatus() override { Items.clear(); }
    void SetProgressRange(int max) override { Max = max; }
    void SetProgressPosition(int position) override {
        Position = position;
        Positions.push_back(position);
    }
    std::vector<std::string> Items;
    int Max = 0;
    int Position = 0;
    std::vector<int> Positions;
};
