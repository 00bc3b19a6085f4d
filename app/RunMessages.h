// The messages a conversion run ends with, as CP932 text. The first three are the program's
// fixed texts; the failure messages say what failed and what the user can do about it.
#pragma once

#include <string>

namespace runmsg {

std::string Finished();                       // 変換が終わりました
std::string NoData(const std::string& year);  // <year>年のデータはありません！
std::string DialogCancelled();                // 変換作業を中止します

std::string FileNotOpened(const std::string& fileName, const std::string& reason);
std::string FileNotRead(const std::string& fileName, const std::string& reason, int converted);
std::string BadRecordDate(int lineNo, const std::string& line, int converted);
std::string OutputNotWritten(int lineNo, const std::string& line, const std::string& reason,
                             int converted);
std::string Cancelled(int converted);
std::string UnexpectedError(const std::string& reason, int converted);

// A path or other system text for a message: UTF-8 file names become CP932 where they can.
std::string ForMessage(const std::string& systemText);

}  // namespace runmsg
