// The messages a conversion run ends with, as CP932 text. The first three are the program's
// fixed texts; the others say what failed, what the user can do about it and, for a run that
// stopped, how many records were converted and kept.
// Tested by conversion_run_test, existing_day_files_test, presenter_test and window_messages_test.
#pragma once

#include <cstdint>
#include <string>

namespace runmsg {

std::string Finished();                       // 変換が終わりました
std::string NoData(const std::string& year);  // <year>年のデータはありません！
std::string DialogCancelled();                // 変換作業を中止します
// A run of every year that found a record of none.
std::string NoDataOfAnyYear();

// The input file: it cannot be opened (a folder chosen as the file is one of these), fails while
// it is read, or is saved as UTF-8. Nothing has been converted in the first and the third case.
std::string FileNotOpened(const std::string& fileName, int errorCode);
std::string FileNotRead(const std::string& fileName, int errorCode);
std::string NotShiftJis(const std::string& fileName);
// Saved as UTF-8 but for a few bytes; lineNo is the line of the first of them.
std::string NearlyUtf8(const std::string& fileName, int64_t lineNo);

// A record line that stops the run: its date is not "month/day" in numbers, or no such day
// exists in the year. line is quoted as QuoteLine shows it.
std::string BadRecordDate(int64_t lineNo, const std::string& line);
std::string NoSuchDate(int64_t lineNo, const std::string& line, int32_t month, int32_t day,
                       const std::string& year);
// The short reasons of the two, for a list of lines (the check of a file).
std::string BadRecordDateReason();
std::string NoSuchDateReason(int32_t month, int32_t day, const std::string& year);
// The warning for a record line without a TAB: its text is not converted.
std::string NoTabReason();

// The output: the year folder cannot be made or entered, or a day file cannot be written.
std::string FolderNotUsable(const std::string& folder, int errorCode);
std::string DayFileNotWritten(const std::string& fileName, int errorCode);

// Another run is writing into the folder: scdconv --no-wait gives up at once, the window shows
// the second while it waits, and the third ends a wait that was cancelled.
std::string FolderBusy(const std::string& folder);
std::string WaitingForFolder();  // ほかの変換の終了を待っています
std::string WaitCancelled();
// The window's question before a finished run replaces day files whose content changes, and the
// end of a run whose user answered no.
std::string ReplaceQuestion(int64_t changedDayFiles);
std::string ReplaceDeclined();

// 変換を途中で中止しました, and that no day file was changed.
std::string Cancelled();
std::string UnexpectedError(const std::string& reason);
// Memory ran out (std::bad_alloc): in a run, before NotFinished; elsewhere on its own. A run
// says how far it got - the lines of the file read and the records of the year found - so that
// the user sees how much the file asks of the memory.
std::string OutOfMemory();
std::string OutOfMemory(int64_t linesRead, const std::string& year, int64_t records);
// The end of every message of a run that did not finish: that it did not, and that no day file
// was changed.
std::string NotFinished();
// What was written could not be put on the disk.
std::string NotFlushed(const std::string& folder, int errorCode);
// The end box's line when an earlier run's unfinished step was taken back first.
std::string Recovered(int64_t dayFiles);

// Taking back the last run (scdconv --undo, the window's 元に戻す), and the window's question
// before it does so from its menu.
std::string UndoQuestion(const std::string& folder);
std::string Undone(int64_t restored, int64_t removed);
std::string UndoRefused(const std::string& folder, const std::string& names);
// Where the refused day files that the run had replaced are kept as they were before it.
std::string KeptBeforeRun(const std::string& folder);
std::string NothingToUndo(const std::string& folder);
std::string NothingToRecover(const std::string& folder);

// A count with thousands separators: 3,421,672.
std::string Grouped(int64_t value);

// A line of the input for a message: at most 60 characters (then "…"), TAB shown as "<TAB>"
// and other control characters as "^X", so that even a binary file's "line" fits a message box.
std::string QuoteLine(const std::string& line);

// A path or other system text for a message: UTF-8 file names become CP932 where they can.
std::string ForMessage(const std::string& systemText);

}  // namespace runmsg
