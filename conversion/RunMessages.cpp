// Run messages: English here, Japanese in po/ja.po (conversion/MessageLanguage), turned into the
// CP932 the program works in.
#include "conversion/RunMessages.h"

#include "conversion/ErrorReasons.h"
#include "conversion/MessageLanguage.h"
#include "platform/Cp932.h"
#include "platform/Exceptions.h"
#include "platform/Translate.h"

namespace runmsg {

namespace {

// Every count in a message goes through Grouped, so 1234567 shows as 1,234,567.
std::string Num(int64_t value) {
    return Grouped(value);
}

// The message in the run's language with its values put in (CP932 values into CP932 text).
std::string Say(const char* english, std::initializer_list<std::string_view> values = {}) {
    // Text picks the message in the run's language. Substitute puts the nth value of the list in
    // for %n, so a template may use the values in any order, as NoSuchDateReason's does.
    return Substitute(Text(english), values);
}

// The limit is counted in characters, not bytes: a two-byte character counts once, and so does
// "<TAB>" or "^X".
constexpr size_t QuotedCharacters = 60;

// How to save a file as Shift_JIS on Linux.
std::string SaveAsShiftJis() {
    // This is the shared tail of NotShiftJis and NearlyUtf8, and it ends by saying that nothing
    // was converted.
    return Say(
        N_("Run \"iconv -f UTF-8 -t CP932 utf8-file > sjis-file.scd\" in a terminal, or open "
           "the file in LibreOffice Writer or the desktop's text editor and save it again choosing "
           "the character set \"Shift_JIS\" (also called \"SJIS\" or \"CP932\"), then convert "
           "it again. Nothing has been converted."));
}

}  // namespace

std::string Grouped(int64_t value) {
    // The digits of the magnitude only; the sign is put back in front after grouping.
    std::string digits = std::to_string(value < 0 ? -value : value);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before each digit whose distance to the end is a multiple of three. For
        // "1234567" (7 digits) that is before index 1 (6 left) and index 4 (3 left), giving
        // 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return value < 0 ? "-" + grouped : grouped;
}

std::string ForMessage(const std::string& systemText) {
    try {
        // A name that fails to convert raises EConvertError and is shown as its raw bytes, so the
        // message is still produced.
        return Utf8ToCp932(systemText);
    } catch (const EConvertError&) {
        return systemText;  // not UTF-8: show the bytes as they are
    }
}

std::string QuoteLine(const std::string& line) {
    std::string quoted;
    size_t characters = 0;
    for (size_t i = 0; i < line.size(); ++characters) {
        // This is tested before taking the next character, so 60 characters are kept and the
        // ellipsis is added only when more follow. A line of exactly 60 characters ends the loop
        // without one.
        if (characters == QuotedCharacters) return quoted + Utf8ToCp932("…");
        unsigned char c = static_cast<unsigned char>(line[i]);
        // A lead byte with a byte after it is copied as a pair, so its trail byte is never shown
        // as ASCII or caret notation. A lead byte at the very end falls through and is handled as
        // a single byte.
        if (IsDBCSLeadByte(c) && i + 1 < line.size()) {
            quoted.append(line, i, 2);
            i += 2;
            continue;
        }
        if (c == '\t') {
            quoted += "<TAB>";
        } else if (c < 0x20 || c == 0x7F) {
            quoted += '^';
            // XOR with 0x40 gives caret notation: 0x00 becomes "^@", 0x01 "^A", 0x1B "^[" and DEL
            // 0x7F "^?".
            quoted += static_cast<char>(c ^ 0x40);
        } else {
            quoted += static_cast<char>(c);
        }
        ++i;
    }
    return quoted;
}

std::string Finished() {
    return Say(N_("The conversion has finished"));
}

std::string NoData(const std::string& year) {
    return Say(N_("There is no data of the year %1!"), {year});
}

std::string NoDataOfAnyYear() {
    return Say(N_("The file holds no data of any year from 1900 to 2100!"));
}

std::string DialogCancelled() {
    return Say(N_("The conversion is cancelled"));
}

std::string FileNotOpened(const std::string& fileName, int errorCode) {
    // One errorCode gives both the short reason in brackets and the advice line after it. Only the
    // file name goes through ForMessage.
    return Say(N_("Cannot open the file \"%1\" (%2).\n%3 Nothing has been converted."),
               {ForMessage(fileName), Reason(errorCode), ReadAdvice(errorCode)});
}

std::string FileNotRead(const std::string& fileName, int errorCode) {
    return Say(N_("An error occurred while reading the file \"%1\" (%2).\n%3"),
               {ForMessage(fileName), Reason(errorCode), ReadAdvice(errorCode)});
}

std::string NotShiftJis(const std::string& fileName) {
    return Say(N_("The file \"%1\" is saved as UTF-8, not as Shift_JIS, and cannot be "
                  "converted.\n%2"),
               {ForMessage(fileName), SaveAsShiftJis()});
}

std::string NearlyUtf8(const std::string& fileName, int64_t lineNo) {
    return Say(N_("The file \"%1\" is saved mostly as UTF-8 and cannot be converted (line %2 "
                  "has bytes that are not valid UTF-8).\nCorrect that line first. %3"),
               {ForMessage(fileName), Num(lineNo), SaveAsShiftJis()});
}

std::string BadRecordDate(int64_t lineNo, const std::string& line) {
    // The raw line is passed in and quoted here, so callers must not quote it themselves.
    return Say(N_("The date of the data on line %1 cannot be read, so the conversion stopped.\n"
                  "\"%2\"\nStart the line with the date \"month/day\" in numbers and a TAB (for "
                  "example: 3/15/1996<TAB>meeting). Correct this line, then convert again."),
               {Num(lineNo), QuoteLine(line)});
}

std::string NoSuchDate(int64_t lineNo, const std::string& line, int32_t month, int32_t day,
                       const std::string& year) {
    // The short reason is reused inside the full message, so the date shown matches the one in a
    // check's problem list.
    return Say(N_("The date of the data on line %1 does not exist, so the conversion stopped "
                  "(%2).\n\"%3\"\nCorrect the date of this line, then convert again."),
               {Num(lineNo), NoSuchDateReason(month, day, year), QuoteLine(line)});
}

std::string BadRecordDateReason() {
    return Say(N_("the date is not \"month/day\" in numbers"));
}

std::string NoSuchDateReason(int32_t month, int32_t day, const std::string& year) {
    // The values come year first, but the template reads %2/%3/%1. Month 2, day 30 and year "1996"
    // give "there is no day 2/30/1996".
    return Say(N_("there is no day %2/%3/%1"), {year, Num(month), Num(day)});
}

std::string NoTabReason() {
    return Say(
        N_("the line has no TAB, so its text is not converted: put a TAB between the date and "
           "the text"));
}

std::string FolderBusy(const std::string& folder) {
    return Say(N_("Another conversion is writing into the folder \"%1\". Convert again once it "
                  "has ended. Nothing has been written."),
               {ForMessage(folder)});
}

std::string WaitingForFolder() {
    return Say(N_("Waiting for another conversion to end"));
}

std::string WaitCancelled() {
    return Say(N_("Stopped waiting for the other conversion to end. Nothing has been written."));
}

std::string ReplaceQuestion(int64_t changedDayFiles) {
    // The count is of day files whose content would change, grouped like the other counts.
    return Say(N_("Existing day files whose content changes: %1. Replace them?"),
               {Num(changedDayFiles)});
}

std::string ReplaceDeclined() {
    return Say(N_("The day files were not replaced. Nothing has been written."));
}

std::string FolderNotUsable(const std::string& folder, int errorCode) {
    return Say(N_("The folder \"%1\" cannot be made or used (%2).\n%3"),
               {ForMessage(folder), Reason(errorCode), WriteAdvice(errorCode)});
}

std::string DayFileNotWritten(const std::string& fileName, int errorCode) {
    return Say(N_("Cannot write the file \"%1\" (%2). The file is as it was before the "
                  "conversion.\n%3"),
               {ForMessage(fileName), Reason(errorCode), WriteAdvice(errorCode)});
}

std::string Cancelled() {
    return Say(N_("The conversion was stopped.\nNo day file has been changed."));
}

std::string UnexpectedError(const std::string& reason) {
    return Say(N_("An error occurred during the conversion (%1)."), {ForMessage(reason)});
}

std::string OutOfMemory() {
    return Say(
        N_("Memory ran out and the work could not go on.\nClose other applications, then "
           "try again."));
}

std::string OutOfMemory(int64_t linesRead, const std::string& year, int64_t records) {
    // The year is put in as the run's text, while both counts are grouped.
    return Say(N_("Memory ran out and the work could not go on (lines of the file read: %1, "
                  "records of %2 found: %3).\nClose other applications, then try again."),
               {Num(linesRead), year, Num(records)});
}

std::string NotFinished() {
    return Say(N_("The conversion did not finish. No day file has been changed."));
}

std::string NotFlushed(const std::string& folder, int errorCode) {
    return Say(N_("The day files could not be put on the disk in the folder \"%1\" (%2).\n%3"),
               {ForMessage(folder), Reason(errorCode), WriteAdvice(errorCode)});
}

std::string Recovered(int64_t dayFiles) {
    return Say(N_("An earlier conversion into this folder had been cut off; its day files were "
                  "put back as they were before it: %1."),
               {Num(dayFiles)});
}

std::string UndoQuestion(const std::string& folder) {
    return Say(N_("Take back the last conversion into the folder \"%1\"? Day files changed "
                  "since then are kept as they are."),
               {ForMessage(folder)});
}

std::string Undone(int64_t restored, int64_t removed) {
    return Say(N_("The last conversion was taken back: day files put back as they were: %1, day "
                  "files it had made, removed: %2."),
               {Num(restored), Num(removed)});
}

std::string UndoRefused(const std::string& folder, const std::string& names) {
    // The folder goes through ForMessage; names is put in exactly as the caller gives it.
    return Say(N_("These day files in the folder \"%1\" were changed after the conversion and "
                  "have been kept as they are: %2"),
               {ForMessage(folder), names});
}

std::string KeptBeforeRun(const std::string& folder) {
    return Say(N_("Those of them that the conversion had replaced are kept as they were before "
                  "it in the folder \"%1\"; copy one back to take back its change."),
               {ForMessage(folder)});
}

std::string NothingToUndo(const std::string& folder) {
    return Say(N_("There is no conversion to take back in the folder \"%1\"."),
               {ForMessage(folder)});
}

std::string NothingToRecover(const std::string& folder) {
    return Say(N_("No conversion into the folder \"%1\" was left unfinished."),
               {ForMessage(folder)});
}

}  // namespace runmsg
