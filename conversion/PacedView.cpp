// The window's paced view of a run.
#include "conversion/PacedView.h"

#include <algorithm>

#include "platform/Cp932.h"

void TPacedView::SetStatusText(std::string_view text) {
    // A status list shows one line: a record of megabytes is cut, at a character's boundary,
    // so that neither this copy nor the window's drawing grows with it.
    if (text.size() <= StatusBytes) {
        Latest.assign(text);
    } else {
        size_t end = 0;
        while (end < StatusBytes)
            end += IsDBCSLeadByte(static_cast<unsigned char>(text[end])) ? 2 : 1;
        if (end > StatusBytes) end -= 2;
        Latest.assign(text.substr(0, end));
        Latest += "\x81\x63";  // …
    }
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
