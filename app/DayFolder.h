// TDayFolder: the year folder a conversion run writes into, held open by a directory handle, and
// the atomic replacement of a day file inside it.
//
// The folder is opened once (made when missing) relative to the current directory; every later
// operation goes through its handle (openat, renameat, unlinkat), so the process's current
// directory never changes and a folder renamed during the run still receives all of the run's
// files - nothing lands in another folder.
//
// ReplaceFile writes the complete new content to a new temporary file in the folder (O_EXCL, a
// hidden unique name), checks every write and the close, then renames it over the day file's
// name. Readers, a crash or a kill at any instant thus find the old content or the whole new
// one, never a fragment; whatever was at the name (a symbolic link, a FIFO, a device) is replaced
// by the rename, never opened or followed. On every failure the temporary file is removed.
// Tested by day_folder_test.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"

// The year folder cannot be made or entered; Folder is its full path, ErrorCode the errno value.
class EFolderError : public Exception {
  public:
    EFolderError(const std::string& folder, int errorCode)
        : Exception("Cannot use the folder \"" + folder + "\""),
          Folder(folder),
          ErrorCode(errorCode) {}
    std::string Folder;
    int ErrorCode;
};

// A day file could not be written; FileName is its full path.
class EDayFileError : public EFCreateError {
  public:
    EDayFileError(const std::string& fileName, int errorCode)
        : EFCreateError("Cannot write file \"" + fileName + "\""),
          FileName(fileName),
          ErrorCode(errorCode) {}
    std::string FileName;
    int ErrorCode;
};

class TDayFolder {
  public:
    // Opens the folder `name` below the current directory, making it when missing. Raises
    // EFolderError when it cannot be made, is no folder, or cannot be entered and written.
    explicit TDayFolder(const std::string& name);
    ~TDayFolder();
    TDayFolder(const TDayFolder&) = delete;
    TDayFolder& operator=(const TDayFolder&) = delete;

    // Replaces fileName in the folder by the concatenated pieces, atomically. Raises
    // EDayFileError; the file is then as it was.
    void ReplaceFile(const std::string& fileName, const std::vector<std::string_view>& pieces);

    // The name the folder was opened by.
    const std::string& Name() const { return FolderName; }
    // Where the folder is now (it may have been renamed since it was opened), for messages.
    std::string CurrentPath() const;

    // 0 when the folder `name` below the current directory exists and can be written, or is
    // missing and can be made; otherwise the errno value that opening it would fail with.
    // Changes nothing.
    static int Probe(const std::string& name);
    // The full path of `name` below the current directory, for messages.
    static std::string PathOf(const std::string& name);

  private:
    std::string FolderName;
    int Fd = -1;
};
