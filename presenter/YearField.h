// The year field's rules, the same in every window. Anything may be typed, but only a year from
// 1900 to 2100 is ever used: digits, ASCII or full-width (１９９７), with blanks around them
// (ASCII or ideographic) and an optional 「年」 after them (「1997年」). Any other text - a
// letter, a sign, a dot, a year outside the range - is never turned into a guess (it used to
// become 1900): the field goes back to the last year it held and says why (YearProblem), when it
// loses the focus and when a run starts. The up/down buttons step from the field's year, or from
// the last one when the text is none. Texts are UTF-8.
// Tested by presenter_test (the rules and the presenter's use of them) and window_controls_test
// (the Qt field).
#pragma once

#include <optional>
#include <string>

inline constexpr int LowestYear = 1900;
inline constexpr int HighestYear = 2100;
inline constexpr int FirstYear = 1996;  // what the field holds when the window opens

// The text with full-width digits and ideographic spaces as ASCII; everything else unchanged.
std::string NarrowedYearText(const std::string& text);
// The year the text stands for, or nothing when it is not a year from 1900 to 2100.
std::optional<int> ParsedYear(const std::string& text);
bool YearAcceptable(const std::string& text);
// What the field shows once it lost the focus: the year as four ASCII digits, or lastYear.
std::string CorrectedYear(const std::string& text, int lastYear);
// The text after steps presses of the up (positive) or down (negative) button.
std::string SteppedYear(const std::string& text, int steps, int lastYear);
// Why the field went back from text to lastYear (UTF-8):
// 「「1996.」は1900～2100の年ではありません。1996年に戻しました」.
std::string YearProblem(const std::string& text, int lastYear);
