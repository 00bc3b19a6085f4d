// The year field's rules, the same in every window: anything may be typed; full-width digits
// (１９９７) and the ideographic space count as their ASCII forms; when the field loses the
// focus, a text that is no number becomes the lowest year and a number outside the range is
// brought into it. The up/down buttons step from the corrected value. A run takes the field's
// text through YearForRun. Texts are UTF-8.
// Tested by presenter_test (the rules) and window_test (the Qt field).
#pragma once

#include <string>

inline constexpr int LowestYear = 1900;
inline constexpr int HighestYear = 2100;
inline constexpr int FirstYear = 1996;  // what the field holds when the window opens

// The text with full-width digits and ideographic spaces as ASCII; everything else unchanged.
std::string NarrowedYearText(const std::string& text);
// A number (by the record dates' integer rules) from lowest to highest.
bool YearAcceptable(const std::string& text, int lowest = LowestYear, int highest = HighestYear);
// What the field shows once it lost the focus: the text itself when acceptable, the lowest year
// when it is no number, else the number brought into the range.
std::string CorrectedYear(const std::string& text, int lowest = LowestYear,
                          int highest = HighestYear);
// The number the text stands for, the lowest year when it is none.
int YearValue(const std::string& text, int lowest = LowestYear);
// The text after steps presses of the up (positive) or down (negative) button.
std::string SteppedYear(const std::string& text, int steps);
// The field's text as a run uses it: a year from 1900 to 2100 in ASCII or full-width digits
// with blanks around it (" 1996", "１９９７", "　１９９７") as its four ASCII digits; any other
// text unchanged, as typed.
std::string YearForRun(const std::string& fieldText);
