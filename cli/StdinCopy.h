// TStdinCopy keeps what standard input holds in a temporary file, for a search that reads its
// input twice (sjgrep -v walks the lines beside the search). The file is unlinked as soon as
// it is made, so nothing is left behind even when the tool is killed; Path() reopens it
// through /proc while the copy lives.
#pragma once

#include <string>

class TStdinCopy {
  public:
    // Copies standard input to its end. Raises EInOutError when reading standard input or
    // writing the copy fails (the message is the system's).
    TStdinCopy();
    ~TStdinCopy();
    TStdinCopy(const TStdinCopy&) = delete;
    TStdinCopy& operator=(const TStdinCopy&) = delete;

    // A name under which the copy can be opened, as often as needed.
    const std::string& Path() const { return Name; }

  private:
    int Fd = -1;
    std::string Name;
};
