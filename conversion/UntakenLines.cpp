// The lines a run does not take: the classifier of record-looking lines and their tally.
#include "conversion/UntakenLines.h"

#include <bitset>

#include "conversion/MessageLanguage.h"
#include "conversion/RunMessages.h"
#include "platform/StrToInt.h"
#include "platform/Translate.h"

namespace {

// CP932: the full-width digits are 0x82 0x4F..0x58, "／" is 0x81 0x5E, the ideographic space
// 0x81 0x40. No trail byte of a two-byte character is an ASCII digit, "/" or a blank, so the
// scan below never takes half of a character for one of them.
constexpr unsigned char FullWidthLead = 0x82, FullWidthZero = 0x4F, FullWidthNine = 0x58;
constexpr unsigned char SymbolLead = 0x81, FullWidthSlash = 0x5E, IdeographicSpace = 0x40;
constexpr int MaxDigitsValued = 9;  // more digits name no year anyway

// A run of digits, ASCII or full-width or both.
struct Number {
    int Digits = 0;
    bool FullWidth = false;  // at least one full-width digit
    int64_t Value = 0;       // of the first MaxDigitsValued digits
};

// A cursor over the line's bytes; past the end it reads 0, which is no digit, "/" or blank.
class TDateCursor {
  public:
    explicit TDateCursor(std::string_view text)
        : At(reinterpret_cast<const unsigned char*>(text.data())), End(At + text.size()) {}

    bool AtEnd() const { return At == End; }
    // Reading 0 past the end lets the tests look one or two bytes ahead at the last byte without
    // checking the bounds.
    unsigned char Byte(size_t ahead = 0) const { return At + ahead < End ? At[ahead] : 0; }
    bool AtSymbol(unsigned char second) const { return Byte() == SymbolLead && Byte(1) == second; }
    bool AtBlank() const { return Byte() == ' ' || AtSymbol(IdeographicSpace); }
    // An ASCII blank moves the cursor one byte and an ideographic space two, so any mix of both is
    // skipped.
    void SkipBlanks() {
        while (AtBlank()) At += Byte() == ' ' ? 1 : 2;
    }
    Number ReadNumber() {
        Number number;
        for (;;) {
            int digit;
            // The unsigned compare takes only '0'..'9'. A byte below '0', such as "/" (0x2F),
            // gives a negative difference that converts to a huge unsigned value and fails.
            if (At < End && *At - '0' < 10u) {
                digit = *At - '0';
                At += 1;
            } else if (Byte() == FullWidthLead && Byte(1) >= FullWidthZero &&
                       Byte(1) <= FullWidthNine) {
                digit = Byte(1) - FullWidthZero;
                number.FullWidth = true;
                At += 2;
            } else {
                return number;
            }
            // Digits counts every digit, but Value takes only the first nine: "1234567890" gives
            // Digits 10 and Value 123456789.
            if (number.Digits++ < MaxDigitsValued) number.Value = number.Value * 10 + digit;
        }
    }
    bool ReadSlash() {
        if (Byte() == '/') {
            At += 1;
            return true;
        }
        if (AtSymbol(FullWidthSlash)) {
            At += 2;
            return true;
        }
        return false;
    }

  private:
    const unsigned char* At;
    const unsigned char* End;
};

// The date a record-looking line starts with; Looks is false for any other line.
struct DateScan {
    bool Looks = false;
    Number First, Second, Third;  // Third.Digits == 0: no number after a second "/"
};

DateScan ScanDate(std::string_view line) {
    DateScan scan;
    TDateCursor cursor(line);
    cursor.SkipBlanks();
    scan.First = cursor.ReadNumber();
    // Blanks are skipped only before the first number; the slash must follow it at once, so "3
    // /15" is not record-looking.
    if (scan.First.Digits == 0 || !cursor.ReadSlash()) return scan;
    scan.Second = cursor.ReadNumber();
    if (scan.Second.Digits == 0) return scan;
    // After month and day must come the end, a TAB, a blank or a slash of either width. "3/15
    // meeting" and "3/15/96" look like records; "3/15abc" and "3/15:" do not.
    if (!cursor.AtEnd() && cursor.Byte() != '\t' && !cursor.AtBlank() && cursor.Byte() != '/' &&
        !cursor.AtSymbol(FullWidthSlash))
        return scan;
    scan.Looks = true;
    // Third keeps Digits 0 when no digit follows the second slash, as in "3/15/\tx".
    if (cursor.ReadSlash()) scan.Third = cursor.ReadNumber();
    return scan;
}

// Whether the line holds the four-digit text of a year a run can convert: that run takes it.
bool HoldsSomeYearText(std::string_view line) {
    int run = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        // run counts consecutive ASCII digits, and every window of four within a run is tested. In
        // "12000" the windows are 1200 and 2000, and 2000 is in range.
        run = (line[i] >= '0' && line[i] <= '9') ? run + 1 : 0;
        if (run < 4) continue;
        int value = (line[i - 3] - '0') * 1000 + (line[i - 2] - '0') * 100 +
                    (line[i - 1] - '0') * 10 + (line[i] - '0');
        if (value >= 1900 && value <= 2100) return true;
    }
    return false;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsFourAsciiDigits(std::string_view text) {
    // Blanks are allowed before the digits but not after: " 1996" passes, "1996 " fails.
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos || text.size() - first != 4) return false;
    for (size_t i = first; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace

bool MayLookLikeRecord(std::string_view line) {
    const auto* at = reinterpret_cast<const unsigned char*>(line.data());
    const auto* end = at + line.size();
    while (at < end && (*at == ' ' || *at == '\0')) ++at;
    while (end - at >= 2 && at[0] == SymbolLead && at[1] == IdeographicSpace) {
        at += 2;
        while (at < end && (*at == ' ' || *at == '\0')) ++at;
    }
    if (at == end) return false;
    if (*at >= '0' && *at <= '9') return true;
    return end - at >= 2 && at[0] == FullWidthLead && at[1] >= FullWidthZero &&
           at[1] <= FullWidthNine;
}

bool LooksLikeRecord(std::string_view line) {
    return ScanDate(line).Looks;
}

bool IsYearFirstDate(const RecordFields& fields) {
    int32_t value = 0;
    // The month piece must be exactly four ASCII digits, and day and year must convert. So
    // 1996/3/15 is year first, while 3/15/1996 and 96/3/15 are not.
    return IsFourAsciiDigits(fields.Month) && TryStrToInt(fields.Day, value) &&
           TryStrToInt(fields.Year, value);
}

std::optional<UntakenReason> ClassifyLineWithoutYear(std::string_view line, int32_t year) {
    DateScan date = ScanDate(line);
    if (!date.Looks) return std::nullopt;
    // A four-digit first number with a third one is year first, checked before the third number is
    // read as a year.
    if (date.First.Digits == 4 && date.Third.Digits > 0) return UntakenReason::YearFirst;
    if (date.Third.Digits > 0) {
        // A full-width year is ShortYear whatever its value.
        if (date.Third.FullWidth) return UntakenReason::ShortYear;
        // For year 1996, "3/15/96" names the year in two digits (ShortYear), while "3/15/97" and
        // "3/15/2001" name other years.
        bool namesYear =
            date.Third.Value <= 99 ? date.Third.Value == year % 100 : date.Third.Value == year;
        return namesYear ? UntakenReason::ShortYear : UntakenReason::OtherYear;
    }
    // With no third piece, any four-digit year from 1900 to 2100 in the line makes it another
    // year's. "3/15\tmeeting" holds none and is NoYearText.
    return HoldsSomeYearText(line) ? UntakenReason::OtherYear : UntakenReason::NoYearText;
}

YearSet YearTextsIn(std::string_view line) {
    YearSet years;
    // i starts at 3 so that i - 3 is the first byte of each four-digit window. Each year from 1900
    // to 2100 sets the bit value - 1900.
    for (size_t i = 3; i < line.size(); ++i) {
        if (!IsDigit(line[i]) || !IsDigit(line[i - 1]) || !IsDigit(line[i - 2]) ||
            !IsDigit(line[i - 3]))
            continue;
        int value = (line[i - 3] - '0') * 1000 + (line[i - 2] - '0') * 100 +
                    (line[i - 1] - '0') * 10 + (line[i] - '0');
        if (value >= 1900 && value <= 2100) years.set(value - 1900);
    }
    return years;
}

// With no run year to compare against, any two-digit or full-width year is ShortYear, and a wider
// ASCII year is OtherYear.
std::optional<UntakenReason> ClassifyLineWithoutAnyYear(std::string_view line) {
    DateScan date = ScanDate(line);
    if (!date.Looks) return std::nullopt;
    if (date.First.Digits == 4 && date.Third.Digits > 0) return UntakenReason::YearFirst;
    if (date.Third.Digits == 0) return UntakenReason::NoYearText;
    if (date.Third.FullWidth || date.Third.Value <= 99) return UntakenReason::ShortYear;
    return UntakenReason::OtherYear;
}

namespace {

// Calls take(Z) for each year Z of OtherYearsTakingLine, without allocating: this runs for most
// lines of a file of many years.
template <typename Take>
void ForOtherYearsTakingLine(std::string_view line, int32_t year, Take take) {
    // seen makes each year be tried once per line, however often it occurs.
    std::bitset<2100 - 1900 + 1> seen;
    RecordFields fields;
    bool split = false;
    for (size_t i = 3; i < line.size(); ++i) {
        if (!IsDigit(line[i]) || !IsDigit(line[i - 1]) || !IsDigit(line[i - 2]) ||
            !IsDigit(line[i - 3]))
            continue;
        int value = (line[i - 3] - '0') * 1000 + (line[i - 2] - '0') * 100 +
                    (line[i - 1] - '0') * 10 + (line[i] - '0');
        if (value < 1900 || value > 2100 || value == year) continue;
        if (seen.test(value - 1900)) continue;
        seen.set(value - 1900);
        // The line is split only when the first candidate year turns up, so lines without one are
        // never split; a year-first line ends the whole scan.
        if (!split) {
            fields = SplitRecordLine(line);
            if (IsYearFirstDate(fields)) return;
            split = true;
        }
        // Each candidate is checked as a run of that year would check it. "2/29\tsince 1999" is
        // not taken by 1999 (no such day), while "2/29/2000\tx" is taken by 2000.
        if (CheckRecordDate(fields, value).Verdict != DateVerdict::Valid) continue;
        take(value);
    }
}

}  // namespace

std::vector<int> OtherYearsTakingLine(std::string_view line, int32_t year) {
    std::vector<int> years;
    ForOtherYearsTakingLine(line, year, [&](int other) { years.push_back(other); });
    return years;
}

void TUntakenLines::Clear() {
    // This clears the counts, the listed lines and the per-year tallies.
    Counts = {};
    Lines.clear();
    YearRecords = {};
}

namespace {

// The date of a line in its plainest spelling - ASCII digits from the line's first byte,
// "month/day[/year]" and then a TAB or the end of the line, no number longer than MaxDigitsValued
// - read once: for such a line the record converter's reading (SplitRecordLine, TryStrToInt,
// CheckRecordDate) gives these very values, so the years taking it are decided without it.
struct PlainDate {
    bool Plain = false;
    bool YearFirst = false;
    int64_t Month = 0, Day = 0;
    bool HasYear = false;
    int64_t Year = 0;
};

PlainDate ReadPlainDate(std::string_view line) {
    PlainDate plain;
    // Only a line whose very first byte is an ASCII digit can be plain; a leading blank sends it
    // to the general path.
    if (line.empty() || !IsDigit(line[0])) return plain;
    DateScan date = ScanDate(line);
    if (!date.Looks || date.First.FullWidth || date.Second.FullWidth || date.Third.FullWidth)
        return plain;
    if (date.First.Digits > MaxDigitsValued || date.Second.Digits > MaxDigitsValued ||
        date.Third.Digits > MaxDigitsValued)
        return plain;
    // Where the date ends: the byte after its last number must be a TAB or the line's end.
    size_t end = date.First.Digits + 1 + date.Second.Digits;
    if (date.Third.Digits > 0) end += 1 + date.Third.Digits;
    if (end < line.size() && line[end] != '\t') return plain;
    if (date.Third.Digits == 0 && end < line.size() && line[end] == '/') return plain;
    plain.Plain = true;
    plain.YearFirst = date.First.Digits == 4 && date.Third.Digits > 0;
    plain.Month = date.First.Value;
    plain.Day = date.Second.Value;
    plain.HasYear = date.Third.Digits > 0;
    plain.Year = date.Third.Value;
    return plain;
}

// CheckRecordDate(fields, year).Verdict == Valid for a plain date.
bool PlainDateIsOfYear(const PlainDate& date, int year) {
    // These are the year rule of IsOtherYear and the calendar rule of CheckRecordDate, applied to
    // the values that were already read.
    if (date.HasYear && (date.Year <= 99 ? date.Year != year % 100 : date.Year != year))
        return false;
    return date.Month >= 1 && date.Month <= 12 && date.Day >= 1 &&
           date.Day <= DaysInMonth(static_cast<int32_t>(date.Month), year);
}

}  // namespace

void TUntakenLines::AddOtherYearRecords(std::string_view line, int32_t year) {
    PlainDate date = ReadPlainDate(line);
    // Lines that are not plain take the general path, which splits and converts the line for each
    // candidate year.
    if (!date.Plain) {
        ForOtherYearsTakingLine(line, year, [&](int other) { ++YearRecords[other - 1900]; });
        return;
    }
    // A year-first plain line adds nothing, as the general path returns on IsYearFirstDate.
    if (date.YearFirst) return;
    YearSet seen;
    for (size_t i = 3; i < line.size(); ++i) {
        if (!IsDigit(line[i]) || !IsDigit(line[i - 1]) || !IsDigit(line[i - 2]) ||
            !IsDigit(line[i - 3]))
            continue;
        int value = (line[i - 3] - '0') * 1000 + (line[i - 2] - '0') * 100 +
                    (line[i - 1] - '0') * 10 + (line[i] - '0');
        // Each in-range year other than the run's own is tried once per line, as seen records.
        if (value < 1900 || value > 2100 || value == year || seen.test(value - 1900)) continue;
        seen.set(value - 1900);
        if (PlainDateIsOfYear(date, value)) ++YearRecords[value - 1900];
    }
}

std::map<int, int64_t> TUntakenLines::OtherYears() const {
    // The std::map keeps the years in ascending order, and years with no records are left out.
    std::map<int, int64_t> years;
    for (size_t i = 0; i < YearRecords.size(); ++i)
        if (YearRecords[i] > 0) years[static_cast<int>(i) + 1900] = YearRecords[i];
    return years;
}

void TUntakenLines::Add(UntakenReason reason, const RE_LineInfo_t& lineInfo) {
    // Every line is counted, but only the first MaxListed are kept with their quoted text.
    ++Counts[static_cast<size_t>(reason)];
    if (Lines.size() < MaxListed)
        Lines.push_back({lineInfo.LineNo, runmsg::QuoteLine(lineInfo.Line), reason});
}

int64_t TUntakenLines::Total() const {
    int64_t total = 0;
    for (int64_t count : Counts) total += count;
    return total;
}

namespace runmsg {

std::string UntakenReasonText(UntakenReason reason, const std::string& year) {
    switch (reason) {
        case UntakenReason::OtherYear:
            // This reason alone takes no year; the others show the run's year in their example.
            return Text(N_("a record of another year: convert that year to take it"));
        case UntakenReason::NoYearText:
            return Substitute(
                Text(N_("the line does not hold the year %1 in four digits, so it is not found: "
                        "write the year into its date (3/17/%1)")),
                {year});
        case UntakenReason::ShortYear:
            return Substitute(Text(N_("the year is written in full-width or two digits, so the "
                                      "line is not found: write it as %1 in four ASCII digits")),
                              {year});
        case UntakenReason::YearFirst:
            return Substitute(Text(N_("the date is written year first: write it as "
                                      "month/day/year (3/15/%1)")),
                              {year});
        case UntakenReason::NoTab:
            return NoTabReason();
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::string UntakenCount(UntakenReason reason, int64_t count) {
    const char* format = "";
    switch (reason) {
        case UntakenReason::OtherYear:
            format = N_("lines not converted (another year): %1");
            break;
        case UntakenReason::NoYearText:
            format = N_("lines not converted (no four-digit year): %1");
            break;
        case UntakenReason::ShortYear:
            format = N_("lines not converted (full-width or two-digit year): %1");
            break;
        case UntakenReason::YearFirst:
            format = N_("lines not converted (date written year first): %1");
            break;
        case UntakenReason::NoTab:
            format = N_("lines without a TAB (their text not converted): %1");
            break;
    }
    // format stays empty only for a value outside the enumerators, and then the result is the
    // translation of an empty text.
    return Substitute(Text(format), {Grouped(count)});
}

std::string OtherYearsList(const std::map<int, int64_t>& years) {
    std::string list;
    for (const auto& [year, records] : years) {
        // The separator itself is translated, so the language decides how years are joined.
        if (!list.empty()) list += Text(N_(", "));
        // The year is written with std::to_string, so 2001 has no comma, while its record count is
        // grouped.
        list += Substitute(Text(N_("%1 (%2)")), {std::to_string(year), Grouped(records)});
    }
    return list;
}

std::string UntakenListingLine(const UntakenLine& line, const std::string& year) {
    // The line number uses std::to_string, so unlike the counts it is not grouped.
    return Substitute(
        Text(N_("line %1: %2: \"%3\"")),
        {std::to_string(line.LineNo), UntakenReasonText(line.Reason, year), line.Line});
}

}  // namespace runmsg
