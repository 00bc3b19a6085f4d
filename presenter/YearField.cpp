// The year field's rules.
#include "presenter/YearField.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "platform/StrToInt.h"

namespace {

// UTF-8 of the full-width digits U+FF10..U+FF19 and of the ideographic space U+3000.
constexpr unsigned char FullWidthLead0 = 0xEF, FullWidthLead1 = 0xBC;
constexpr unsigned char FullWidthZeroLast = 0x90, FullWidthNineLast = 0x99;
constexpr std::string_view IdeographicSpace = "\xE3\x80\x80";
constexpr const char* Blanks = " \t\r\n\v\f";

bool IsFullWidthDigit(const std::string& text, size_t at) {
    if (at + 3 > text.size()) return false;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    return byte(0) == FullWidthLead0 && byte(1) == FullWidthLead1 && byte(2) >= FullWidthZeroLast &&
           byte(2) <= FullWidthNineLast;
}

// The number written by text when it is only decimal digits with blanks around them.
std::optional<int> DigitsValue(const std::string& text) {
    std::string narrow = NarrowedYearText(text);
    size_t first = narrow.find_first_not_of(Blanks);
    if (first == std::string::npos) return std::nullopt;
    size_t last = narrow.find_last_not_of(Blanks);
    std::string digits = narrow.substr(first, last - first + 1);
    if (digits.size() > 9) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(digits);
}

}  // namespace

std::string NarrowedYearText(const std::string& text) {
    std::string narrow;
    for (size_t i = 0; i < text.size();) {
        if (IsFullWidthDigit(text, i)) {
            narrow += static_cast<char>(
                '0' + (static_cast<unsigned char>(text[i + 2]) - FullWidthZeroLast));
            i += 3;
        } else if (text.compare(i, IdeographicSpace.size(), IdeographicSpace) == 0) {
            narrow += ' ';
            i += IdeographicSpace.size();
        } else {
            narrow += text[i++];
        }
    }
    return narrow;
}

bool YearAcceptable(const std::string& text, int lowest, int highest) {
    int32_t value = 0;
    return TryStrToInt(NarrowedYearText(text), value) && value >= lowest && value <= highest;
}

std::string CorrectedYear(const std::string& text, int lowest, int highest) {
    if (YearAcceptable(text, lowest, highest)) return text;
    int32_t value = 0;
    if (!TryStrToInt(NarrowedYearText(text), value)) return std::to_string(lowest);
    return std::to_string(std::clamp<int>(value, lowest, highest));
}

int YearValue(const std::string& text, int lowest) {
    int32_t value = 0;
    return TryStrToInt(NarrowedYearText(text), value) ? value : lowest;
}

std::string SteppedYear(const std::string& text, int steps) {
    int year = YearValue(CorrectedYear(text));
    return std::to_string(std::clamp(year + steps, LowestYear, HighestYear));
}

std::string YearForRun(const std::string& fieldText) {
    std::optional<int> year = DigitsValue(fieldText);
    if (year && *year >= LowestYear && *year <= HighestYear) return std::to_string(*year);
    return fieldText;
}
