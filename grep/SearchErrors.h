// The grep's error vocabulary and its file opener, apart from the line reader: what a search
// raises (the end of the data, a file that cannot be opened, a cancel) is known to every part
// that searches or reports a search, none of which needs the reader itself. Tested through the
// reader and the searches in tests/txtfile_test.cpp and tests/grep_test.cpp.
#pragma once

#include <memory>
#include <string>

#include "platform/Exceptions.h"

class TByteFile;

// End of the data: a block read got no bytes, or the line reader's main cursor reached the end.
class EEndOfFile : public EInOutError {
  public:
    EEndOfFile() : EInOutError("End Of File") {}
};

// The file could not be opened; the message is the system's.
class EFileNotFound : public EInOutError {
  public:
    EFileNotFound(const std::string& message, int errorCode) : EInOutError(message, errorCode) {}
};

// The caller's cancel flag was found set.
class EGrepCancel : public Exception {
  public:
    EGrepCancel() : Exception("CancelRequest") {}
};

// Opens a file to be searched or examined; a failure to open raises EFileNotFound, so that it
// is told apart from a failure while reading.
std::unique_ptr<TByteFile> OpenSearchedFile(const std::string& fileName);
