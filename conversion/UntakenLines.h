// Every line accounted for: which lines of a schedule file look like records but are not taken by
// a run of one year, and why. A run reads each line once; the lines that hold the year text go
// through the record converter (RecordConverter.h), every other line comes here through
// ClassifyLineWithoutYear, and the converter adds the lines it skips or takes without their text.
// TUntakenLines keeps the count of each reason and the first lines of all, so that --check --list,
// the end of a run and the window's 「詳細」 can name them with their line numbers.
//
// A line "looks like a record" when, after blanks, it starts with a date: digits (ASCII or
// full-width), "/" (or "／"), digits, and then a TAB, a blank, another "/" or the end of the line.
// Such a line without the year text is not taken, for one of these reasons, decided in this order:
//   YearFirst   four digits, then two more numbers: 1996/3/15 (a line holding the year text
//               that is written so is not a record either: its third piece is no year);
//   OtherYear   a third piece in ASCII digits naming another year (3/16/1997, 3/16/97), or no
//               year in the date but the four-digit text of another year 1900..2100 in the line
//               (3/17<TAB>1997年会議), which that year's run takes;
//   ShortYear   a third piece in full-width digits (3/18/１９９６), or in ASCII digits that name
//               this year without its four-digit text (3/16/96): no run finds the line;
//   NoYearText  no year at all: the date has no third piece and the line holds no four-digit year
//               (3/17<TAB>会議).
// A record of the year without a TAB (NoTab) is taken, but only its date: its text is lost.
// Tested by untaken_lines_test (the table of lines, the messages in both languages) and
// conversion_run_test (the counts of whole runs).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/RecordDate.h"
#include "grep/LineInfo.h"

enum class UntakenReason { OtherYear, NoYearText, ShortYear, YearFirst, NoTab };
inline constexpr size_t UntakenReasonCount = 5;
inline constexpr std::array<UntakenReason, UntakenReasonCount> AllUntakenReasons = {
    UntakenReason::OtherYear, UntakenReason::NoYearText, UntakenReason::ShortYear,
    UntakenReason::YearFirst, UntakenReason::NoTab};

// Whether a line looks like a record (see above).
bool LooksLikeRecord(std::string_view line);
// Whether a line may look like a record, by its first bytes only: after blanks (a NUL, which a
// reader shows as a blank, among them) a digit, ASCII or full-width. False for most lines of
// prose at the cost of a byte or two: the search hands the conversion only the lines that pass
// (TOtherLines::Screen).
bool MayLookLikeRecord(std::string_view line);
// A date written year first: the first piece four ASCII digits, the second and third numbers.
bool IsYearFirstDate(const RecordFields& fields);
// The years other than year whose run would take the line as a record (the line holds the year's
// four-digit text, 1900..2100, and its date is a day of that year, not written year first).
std::vector<int> OtherYearsTakingLine(std::string_view line, int32_t year);
// Why a line that does not hold the four-digit year text is not taken by a run of year; nothing
// when it does not look like a record.
std::optional<UntakenReason> ClassifyLineWithoutYear(std::string_view line, int32_t year);

// The years 1900..2100 whose four-digit text the line holds (bit year - 1900), as the grep for a
// year's text finds them: every four ASCII digits in a row, overlapping ones too.
using YearSet = std::bitset<2100 - 1900 + 1>;
YearSet YearTextsIn(std::string_view line);
// Why a line that holds no year text 1900..2100 at all is taken by no run of any year; nothing
// when it does not look like a record. A third piece in full-width or two digits names a year
// that no run finds (ShortYear); one of other ASCII digits a year no run converts (OtherYear).
std::optional<UntakenReason> ClassifyLineWithoutAnyYear(std::string_view line);

struct UntakenLine {
    int64_t LineNo = 0;
    std::string Line;  // CP932, as runmsg::QuoteLine shows it
    UntakenReason Reason = UntakenReason::OtherYear;
};

class TUntakenLines {
  public:
    static constexpr size_t MaxListed = 10000;

    void Clear();
    void Add(UntakenReason reason, const RE_LineInfo_t& lineInfo);
    int64_t Count(UntakenReason reason) const { return Counts[static_cast<size_t>(reason)]; }
    int64_t Total() const;
    // The first MaxListed lines of every reason, in file order.
    const std::vector<UntakenLine>& Listed() const { return Lines; }
    // The other years the file holds records of, with how many each (OtherYearsTakingLine).
    void AddOtherYearRecords(std::string_view line, int32_t year);
    std::map<int, int64_t> OtherYears() const;

  private:
    std::array<int64_t, UntakenReasonCount> Counts{};
    std::vector<UntakenLine> Lines;
    std::array<int64_t, 2100 - 1900 + 1> YearRecords{};  // by year - 1900
};

namespace runmsg {

// CP932 in the run's language. The reason of one line, with what to do about it (year: the year
// of the run, as its text).
std::string UntakenReasonText(UntakenReason reason, const std::string& year);
// The count of one reason for a list of figures: "lines not converted (another year): 4".
std::string UntakenCount(UntakenReason reason, int64_t count);
// One listed line: "line 12: <reason>: "<line>"".
std::string UntakenListingLine(const UntakenLine& line, const std::string& year);
// The other years a file holds and their records: "1995 (120), 1997 (80)"; in Japanese
// 「1995年（120件）、1997年（80件）」.
std::string OtherYearsList(const std::map<int, int64_t>& years);

}  // namespace runmsg
