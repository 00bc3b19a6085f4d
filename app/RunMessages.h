// The messages a conversion run ends with, as CP932 text. The first three are the program's
// fixed texts; the others say what failed, what the user can do about it and, for a run that
// stopped, how many records were converted and kept.
#pragma once

#include <cstdint>
#include <string>

namespace runmsg {

std::string Finished();                       // 変換が終わりました
std::string NoData(const std::string& year);  // <year>年のデータはありません！
std::string DialogCancelled();                // 変換作業を中止します

// The input file: it cannot be opened (a folder chosen as the file is one of these), fails while
// it is read, or is saved as UTF-8. Nothing has been converted in the first and the third case.
std::string FileNotOpened(const std::string& fileName, int errorCode);
std::string FileNotRead(const std::string& fileName, int errorCode);
std::string NotShiftJis(const std::string& fileName);

// A record line that stops the run: its date is not "month/day" in numbers, or no such day
// exists in the year. line is quoted as QuoteLine shows it.
std::string BadRecordDate(int64_t lineNo, const std::string& line);
std::string NoSuchDate(int64_t lineNo, const std::string& line, int32_t month, int32_t day,
                       const std::string& year);
// The short reasons of the two, for a list of lines (the check of a file).
std::string BadRecordDateReason();
std::string NoSuchDateReason(int32_t month, int32_t day, const std::string& year);

// The output: the year folder cannot be made or entered, or a day file cannot be written.
std::string FolderNotUsable(const std::string& folder, int errorCode);
std::string DayFileNotWritten(const std::string& fileName, int errorCode);

std::string Cancelled(int records, int dayFiles);  // 変換を途中で中止しました + the count
std::string UnexpectedError(const std::string& reason);
// Memory ran out (std::bad_alloc): in a run, before NotFinished; elsewhere on its own.
std::string OutOfMemory();
// The end of every message of a run that did not finish: that it did not, and what was kept.
std::string NotFinished(int records, int dayFiles);

// A line of the input for a message: at most 60 characters (then "…"), TAB shown as "<TAB>"
// and other control characters as "^X", so that even a binary file's "line" fits a message box.
std::string QuoteLine(const std::string& line);

// A path or other system text for a message: UTF-8 file names become CP932 where they can.
std::string ForMessage(const std::string& systemText);

}  // namespace runmsg
