// File and directory services: the current directory, directories, whole-file writes and a
// read-only byte file with block reads. Paths are UTF-8 byte strings inside the program: POSIX
// takes them as they are, Windows as UTF-16 (long paths included). Each system has its own
// implementation (platform/posix/Files.cpp, platform/windows/Files.cpp); tested by platform_test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Exceptions.h"

std::string GetCurrentDir();
// False when the directory cannot be entered; the current directory is then unchanged.
bool SetCurrentDir(const std::string& dir);
// False when the directory cannot be made (it exists already, its parent is missing, ...).
bool CreateDir(const std::string& dir);
// True for an existing regular file (not a directory).
bool FileExists(const std::string& fileName);
// The size of a regular file; 0 for anything else (a pipe, a device, a missing name), whose
// size says nothing about how much there is to read.
uint64_t RegularFileSize(const std::string& fileName);
// The text of errno, for messages inside the program: CP932 (platform/SystemErrors.h).
std::string SystemErrorText(int errorCode);

// What is at a path, following links. ErrorCode is the errno value when nothing could be
// looked at (Missing); Size is a regular file's size.
enum class FileKind { Missing, Regular, Directory, Other };
struct FileStatus {
    FileKind Kind = FileKind::Missing;
    int ErrorCode = 0;
    uint64_t Size = 0;
};
FileStatus StatusOf(const std::string& path);

// Paths: whether a path stands on its own ("/x" on POSIX; "C:\x", "\\server\share" and "\x",
// rooted on the current drive, on Windows), whether a byte separates its components, and a name
// joined to a folder with the system's separator.
bool IsAbsolutePath(const std::string& path);
bool IsPathSeparator(char c);
std::string JoinPath(const std::string& folder, const std::string& name);

// Creates or replaces the file and writes the bytes; raises EFCreateError naming the file.
void WriteNewFile(const std::string& fileName, const std::string& bytes);
// Appends the bytes to an existing file (creating it if missing); raises EFCreateError.
void AppendToFile(const std::string& fileName, const std::string& bytes);

// A read or an open was interrupted by a signal that asks the program to stop (see
// SetReadStopCheck): whoever reads ends as if cancelled.
class EReadStopped : public Exception {
  public:
    EReadStopped() : Exception("Stopped by a signal") {}
};

// The check TByteFile consults when a signal interrupts a blocked open or read (a pipe, a
// terminal), and between the short slices in which it waits for a FIFO's writer or data (or a
// pipe's, on Windows), after letting the user interface handle its events (ProcessMessages): true
// ends it with EReadStopped, false goes on waiting. A tool installs its signal handlers without
// SA_RESTART so that blocked calls do return; the window checks its 中止. Returns the previous
// check; an empty function (the default) always goes on.
std::function<bool()> SetReadStopCheck(std::function<bool()> check);

// A file opened read-only as untyped bytes; the name "-" stands for standard input (read through
// a descriptor of its own, so that closing it leaves standard input open; a file named "-" is
// reached as "./-"). Opening or reading failures raise EInOutError carrying the system's message;
// the destructor closes the file.
class TByteFile {
  public:
    explicit TByteFile(const std::string& fileName);
    ~TByteFile();
    TByteFile(const TByteFile&) = delete;
    TByteFile& operator=(const TByteFile&) = delete;

    // Reads up to count bytes; returns how many were read (0 at the end). One call returns what
    // one read of the system gives, which from a pipe or a terminal may be less than count
    // before the end. The end is a read that returns nothing, never the file's size, so pipes,
    // FIFOs, terminals, /proc files and files that grow while they are read are read whole.
    size_t BlockRead(void* buffer, size_t count);
    // Closes the file now; raises EInOutError when the close fails.
    void Close();

  private:
    std::intptr_t Handle = -1;  // the descriptor (POSIX) or the HANDLE (Windows)
    std::string FileName;
};

// Bytes read through every TByteFile of the process so far: a test shows with it that an input
// is read once.
uint64_t BytesReadFromFiles();
