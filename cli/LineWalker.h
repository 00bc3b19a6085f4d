// TLineWalker hands out every line of a file in order, with its number and text, through the
// grep's own line reader: the lines split exactly as the search splits them (CR, LF and CR LF
// end a line, a NUL byte reads as a blank), so its line numbers agree with those the search
// reports. sjgrep -v walks the file with it beside the search and prints the lines between two
// matches.
#pragma once

#include <memory>
#include <string>

#include "grep/LineInfo.h"

class TTxtFile;

class TLineWalker {
  public:
    // Opens the file. Raises EFileNotFound when it cannot be opened and EInOutError when it
    // cannot be read; an empty file has no line.
    explicit TLineWalker(const std::string& fileName);
    ~TLineWalker();
    TLineWalker(const TLineWalker&) = delete;
    TLineWalker& operator=(const TLineWalker&) = delete;

    // The next line into line; false after the last one.
    bool Next(RE_LineInfo_t& line);

  private:
    bool NeverCancel = false;
    std::unique_ptr<TTxtFile> Reader;  // null once the data has ended
};
