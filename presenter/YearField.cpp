// The year field's rules.
#include "presenter/YearField.h"

#include <algorithm>

namespace {

// UTF-8 of the full-width digits U+FF10..U+FF19, of the ideographic space U+3000 and of 年.
constexpr unsigned char FullWidthLead0 = 0xEF, FullWidthLead1 = 0xBC;
constexpr unsigned char FullWidthZeroLast = 0x90, FullWidthNineLast = 0x99;
constexpr std::string_view IdeographicSpace = "\xE3\x80\x80";
constexpr std::string_view YearSign = "\xE5\xB9\xB4";  // 年
constexpr const char* Blanks = " \t\r\n\v\f";
constexpr size_t MaxShownCharacters = 20;

// The bounds check keeps byte(2) inside text, so a three-byte sequence cut short at the end is not
// taken for a digit and is copied byte by byte instead.
bool IsFullWidthDigit(const std::string& text, size_t at) {
    if (at + 3 > text.size()) return false;
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    return byte(0) == FullWidthLead0 && byte(1) == FullWidthLead1 && byte(2) >= FullWidthZeroLast &&
           byte(2) <= FullWidthNineLast;
}

std::string Trimmed(const std::string& text) {
    size_t first = text.find_first_not_of(Blanks);
    if (first == std::string::npos) return std::string();
    // Empty or all-blank text gives the empty string; otherwise the result runs from the first to
    // the last non-blank byte.
    return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// The text for a message: at most MaxShownCharacters characters, then "…".
std::string Shown(const std::string& text) {
    size_t characters = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Continuation bytes (10xxxxxx) are not counted, so the count is of code points and the
        // cut always falls on a lead byte. A text of exactly 20 characters comes back whole; one
        // of 25 keeps 20 and gains the ellipsis.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (characters++ == MaxShownCharacters) return text.substr(0, i) + "\xE2\x80\xA6";
    }
    return text;
}

}  // namespace

std::string NarrowedYearText(const std::string& text) {
    std::string narrow;
    for (size_t i = 0; i < text.size();) {
        if (IsFullWidthDigit(text, i)) {
            // The digit is the last byte's distance from FullWidthZeroLast, so the full-width 7
            // becomes '7'.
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

std::optional<int> ParsedYear(const std::string& text) {
    std::string digits = Trimmed(NarrowedYearText(text));
    // The 年 is removed only when something comes before it, and the rest is trimmed again so 「1997
    // 年」 passes. 「年」 alone is kept and then fails the digit test.
    if (digits.size() > YearSign.size() &&
        digits.compare(digits.size() - YearSign.size(), YearSign.size(), YearSign) == 0)
        digits = Trimmed(digits.substr(0, digits.size() - YearSign.size()));
    // At most nine digits keeps std::stoi within int. Leading zeros pass, so 「01997」 is 1997.
    if (digits.empty() || digits.size() > 9) return std::nullopt;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    int year = std::stoi(digits);
    if (year < LowestYear || year > HighestYear) return std::nullopt;
    return year;
}

bool YearAcceptable(const std::string& text) {
    return ParsedYear(text).has_value();
}

std::string CorrectedYear(const std::string& text, int lastYear) {
    return std::to_string(ParsedYear(text).value_or(lastYear));
}

std::string SteppedYear(const std::string& text, int steps, int lastYear) {
    // Text that is no year steps from lastYear, and the result is clamped: 2100 plus one stays
    // 2100, and 「abc」 with lastYear 1996 and steps -2 gives 1994.
    int year = ParsedYear(text).value_or(lastYear);
    return std::to_string(std::clamp(year + steps, LowestYear, HighestYear));
}

std::string YearProblem(const std::string& text, int lastYear) {
    return "\xE3\x80\x8C" + Shown(text) + "\xE3\x80\x8D" + "は1900～2100の年ではありません。" +
           std::to_string(lastYear) + "年に戻しました";
}
