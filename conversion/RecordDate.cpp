// Record dates: splitting, the year check, calendar validation and day file names.
#include "conversion/RecordDate.h"

#include "platform/StrToInt.h"

RecordFields SplitRecordLine(std::string_view line) {
    RecordFields fields;
    size_t tab = line.find('\t');
    fields.DateText = line.substr(0, tab);
    if (tab != std::string_view::npos) fields.RecordText = line.substr(tab + 1);

    // Split at "/": leading and repeated separators make no empty pieces.
    std::string_view* pieces[] = {&fields.Month, &fields.Day, &fields.Year};
    std::string_view date = fields.DateText;
    size_t i = 0;
    for (std::string_view* piece : pieces) {
        while (i < date.size() && date[i] == '/') ++i;
        if (i >= date.size()) break;
        size_t end = date.find('/', i);
        if (end == std::string_view::npos) end = date.size();
        *piece = date.substr(i, end - i);
        i = end;
    }
    return fields;
}

bool IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int32_t month, std::optional<int32_t> year) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && (!year || IsLeapYear(*year))) return 29;
    return Days[month - 1];
}

namespace {

// A third piece that converts names the record's year; two-digit years stand for the target's
// century.
bool IsOtherYear(std::string_view yearPiece, std::optional<int32_t> targetYear) {
    int32_t value = 0;
    if (!targetYear || yearPiece.empty() || !TryStrToInt(yearPiece, value)) return false;
    if (value >= 0 && value <= 99) return value != *targetYear % 100;
    return value != *targetYear;
}

}  // namespace

RecordDate CheckRecordDate(const RecordFields& fields, std::optional<int32_t> targetYear) {
    RecordDate date;
    if (IsOtherYear(fields.Year, targetYear)) {
        date.Verdict = DateVerdict::OtherYear;
        return date;
    }
    // The month is converted before the day, both before anything changes.
    if (!TryStrToInt(fields.Month, date.Month) || !TryStrToInt(fields.Day, date.Day)) {
        date.Verdict = DateVerdict::NotANumber;
        return date;
    }
    bool exists = date.Month >= 1 && date.Month <= 12 && date.Day >= 1 &&
                  date.Day <= DaysInMonth(date.Month, targetYear);
    date.Verdict = exists ? DateVerdict::Valid : DateVerdict::NoSuchDate;
    return date;
}

std::string DayFileName(std::string_view yearText, int month, int day) {
    char digits[5] = {static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10),
                      static_cast<char>('0' + day / 10), static_cast<char>('0' + day % 10), 0};
    std::string name = "SCD";
    name.append(yearText);
    name += digits;
    name += ".dat";
    return name;
}
