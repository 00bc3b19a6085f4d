// The exception classes the whole system raises. Messages are CP932 byte strings, like every
// other text inside the program; they are converted to UTF-8 only where a person reads them.
// Tested by platform_test.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    const std::string Message() const { return what(); }
};

// Reading or closing a file failed; ErrorCode is the errno value behind it (0 when none).
class EInOutError : public Exception {
  public:
    explicit EInOutError(const std::string& message, int errorCode = 0)
        : Exception(message), ErrorCode(errorCode) {}
    int ErrorCode;
};

// A text is not an integer (see StrToInt).
class EConvertError : public Exception {
  public:
    using Exception::Exception;
};

// A file could not be created or written.
class EFCreateError : public Exception {
  public:
    using Exception::Exception;
};
