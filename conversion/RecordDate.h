// The date of a record line and where the record goes. A record line is a date text, a TAB and
// the record text; the date text holds "/"-separated pieces: month, day and, optionally, the year.
//
// CheckRecordDate decides, in this order:
//   1. a third piece that is a number names the record's year: a line of another year than the
//      one being converted is skipped (a value 0..99 is compared with the year modulo 100);
//   2. month and day must be numbers (the platform's integer conversion: blanks, a sign, "$"/"0x"
//      hexadecimal) ...
//   3. ... and name a day of the calendar: month 1..12, day 1..the month's last (Gregorian leap
//      years of the target year).
// The day file's name then uses the values, two digits each: "3", "03", "+3", "$3" -> "03".
// Tested by record_converter_test.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The pieces of a record line; views into the line they were split from.
struct RecordFields {
    std::string_view DateText;    // up to the first TAB (the whole line without one)
    std::string_view RecordText;  // after the first TAB; later TABs stay in it
    std::string_view Month;       // first "/"-separated piece of the date text, or empty
    std::string_view Day;         // second piece, or empty
    std::string_view Year;        // third piece, or empty (pieces themselves are never empty)
};
RecordFields SplitRecordLine(std::string_view line);

enum class DateVerdict {
    Valid,       // Month and Day name a day of the target year
    OtherYear,   // the third piece names another year: the line is not a record of this run
    NotANumber,  // month or day does not convert
    NoSuchDate,  // month or day converts, but no such day exists
};

struct RecordDate {
    DateVerdict Verdict = DateVerdict::NotANumber;
    int32_t Month = 0;  // the values as converted (set from NoSuchDate on)
    int32_t Day = 0;
};

// targetYear is the value of the year being converted, or nothing when the year text is not a
// number (then no line counts as another year's and February may have 29 days).
RecordDate CheckRecordDate(const RecordFields& fields, std::optional<int32_t> targetYear);

bool IsLeapYear(int32_t year);
// 28..31; February has 29 days when the year is unknown.
int DaysInMonth(int32_t month, std::optional<int32_t> year);

// "SCD" + year text + month and day as two digits each + ".dat" (valid month and day only).
std::string DayFileName(std::string_view yearText, int month, int day);
