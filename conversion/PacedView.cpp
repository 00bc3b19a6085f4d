// The window's paced view of a run.
#include "conversion/PacedView.h"

#include <algorithm>

void TPacedView::SetStatusText(std::string_view text) {
    Latest.assign(text);
    Changed = true;
}

void TPacedView::ClearStatus() {
    Latest.clear();
    Changed = true;
}

void TPacedView::Restart() {
    Last = Now();
}

bool TPacedView::Due() {
    Clock::time_point now = Now();
    if (now - Last < Interval) return false;
    Last = now;
    return true;
}

std::optional<std::string_view> TPacedView::TakeStatus() {
    if (!Changed) return std::nullopt;
    Changed = false;
    return std::string_view(Latest);
}

int ThousandthsRead(uint64_t bytesRead, uint64_t fileSize) {
    if (fileSize == 0) return -1;
    return static_cast<int>(std::min(bytesRead, fileSize) * 1000 / fileSize);
}
