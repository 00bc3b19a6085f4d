// TDayFolder: the year folder a conversion run writes into, held open by a directory handle, and
// the day files inside it: looked at, made new, or replaced - each atomically.
//
// The folder is opened once (made, with its parents, when missing) and every later operation goes
// through its handle (openat, linkat, renameat, unlinkat), so the process's current directory
// never matters and a folder renamed while it is open still receives all of the run's files.
//
// CreateFile writes a day file that must not exist yet: the content goes to an unnamed file
// (O_TMPFILE) that is linked in under the day file's name once complete - linking fails when the
// name exists, so nothing is ever replaced, and a kill leaves nothing behind. Where the file
// system has no unnamed files, a hidden temporary name is renamed with RENAME_NOREPLACE.
//
// ReplaceFile writes the complete new content to a hidden temporary name
// (".SCD19960315.dat.k3x9q2ab") and renames it over the day file, keeping the replaced file's
// permission bits. Readers, a crash or a kill at any instant find the old content or the whole new
// one, never a fragment; whatever was at the name (a symbolic link, a FIFO, a device) is replaced
// by the rename, never opened or followed. On a failure the temporary file is removed; one left by
// a killed run is removed by RemoveLeftovers, which the next run calls while it holds the folder's
// lock.
//
// Sync makes what was written durable: one syncfs for the file system and an fsync of the folder.
//
// A run that changes several day files as one step (conversion/FolderTransaction.h) uses the
// smaller pieces below instead: PrepareFile writes a day file's new content to a hidden temporary
// file (taking over the mode, and the owner and group where the process may set them, of the file
// it will replace), KeepCopy keeps what is at a name under another (a hard link, or a move where
// the file system has none), Move puts a file at a name, and the small-file calls keep the run's
// journal. Names given to them are relative to the folder and may lead into a folder inside it
// ("sub/name").
//
// That is the POSIX implementation (platform/posix/DayFolder.cpp). The Windows one
// (platform/windows/DayFolder.cpp) keeps the same promises with the system's own calls: a new
// day file is written to a hidden temporary file, flushed (FlushFileBuffers) and moved to its
// name with MoveFileExW without MOVEFILE_REPLACE_EXISTING, which fails on an existing name; a
// replaced one is moved over the old with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH,
// keeping its read-only attribute as POSIX keeps the permission bits. Tested by day_folder_test
// and, for Windows, by the same test cross-built and run under Wine.
#pragma once

#include <cstdint>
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

// Putting what was written on the disk failed (syncfs, fsync, FlushFileBuffers); Folder is the
// year folder's full path.
class EFlushError : public Exception {
  public:
    EFlushError(const std::string& folder, int errorCode)
        : Exception("Cannot flush the folder \"" + folder + "\""),
          Folder(folder),
          ErrorCode(errorCode) {}
    std::string Folder;
    int ErrorCode;
};

// Compares a file's bytes, block by block as they are read, with the pieces of a day file's
// content (the same on every system; each reads the file its own way).
class TPiecesComparer {
  public:
    explicit TPiecesComparer(const std::vector<std::string_view>& pieces) : Pieces(pieces) {}
    // Takes the next block; false as soon as the file differs (another byte, or longer).
    bool Take(const char* data, size_t size);
    // After the last block: whether the file held exactly the pieces.
    bool Whole();

  private:
    void SkipEndedPieces();
    const std::vector<std::string_view>& Pieces;
    size_t Piece = 0;
    size_t At = 0;  // within Pieces[Piece]
};

// What is at a day file's name, compared with the content a run has for it.
enum class DayFileState { Missing, Same, Different };

// What is at a name in the folder (a link is not followed: it is Other).
enum class EntryKind { Missing, File, Folder, Other };

class TDayFolder {
  public:
    // Opens the folder at path (relative to the current directory, or absolute), making it and
    // its parents when missing. Raises EFolderError when it cannot be made, is no folder, or
    // cannot be entered and written.
    explicit TDayFolder(const std::string& path);
    ~TDayFolder();
    TDayFolder(const TDayFolder&) = delete;
    TDayFolder& operator=(const TDayFolder&) = delete;

    // Whether fileName exists, and if so whether it holds exactly the pieces. Anything that is
    // not a regular file at the name counts as Different.
    DayFileState Look(const std::string& fileName,
                      const std::vector<std::string_view>& pieces) const;
    // Replaces fileName by the concatenated pieces, atomically, keeping the permission bits of
    // a regular file it replaces. Raises EDayFileError; the file is then as it was.
    void ReplaceFile(const std::string& fileName, const std::vector<std::string_view>& pieces);
    // Writes fileName with the pieces when no such name exists; false (nothing written) when it
    // does. Raises EDayFileError.
    bool CreateFile(const std::string& fileName, const std::vector<std::string_view>& pieces);
    // Removes the temporary files runs that were killed left in the folder; how many.
    int RemoveLeftovers();
    // Puts everything written so far on the disk. Raises EFlushError.
    void Sync();

    // What is at name, without following a link.
    EntryKind KindOf(const std::string& name) const;
    // Writes the pieces to a new hidden temporary file beside fileName and returns its name. The
    // file takes over the permission bits (Windows: the attributes) of the regular file now at
    // fileName, and its owner and group where the process may set them. Raises EDayFileError
    // (naming fileName); nothing is left behind then.
    std::string PrepareFile(const std::string& fileName,
                            const std::vector<std::string_view>& pieces);
    // Keeps what is at name under copyName as well: a hard link where the file system has them
    // (name stays in place, so readers never miss it), otherwise a move. Raises EDayFileError.
    void KeepCopy(const std::string& name, const std::string& copyName);
    // Moves from to the name to. replace: whatever is at to is replaced (a read-only file too);
    // otherwise false, nothing moved, when to exists. Raises EDayFileError naming to.
    bool Move(const std::string& from, const std::string& to, bool replace);
    // Removes the file at name (a read-only one too); true when it is gone (or was never there).
    bool Remove(const std::string& name);
    // Makes the folder name (hidden on Windows) unless it exists. Raises EFolderError.
    void MakeFolder(const std::string& name);
    // Removes the folder name with the files in it, as far as it can.
    void RemoveFolder(const std::string& name);
    // The names in the folder name ("" for this folder), "." and ".." left out.
    std::vector<std::string> List(const std::string& name) const;
    // Writes text as the whole content of name (made or replaced) and flushes it to the disk.
    // Raises EDayFileError.
    void WriteSmallFile(const std::string& name, const std::string& text);
    // The content of the regular file at name; false when there is none or it cannot be read.
    bool ReadWholeFile(const std::string& name, std::string& content) const;
    // Whether the constructor made the folder (it did not exist before).
    bool Made() const { return MadeHere; }
    // Removes the folder itself when the constructor made it and it is empty (but for the lock's
    // file), so that a run that changed nothing leaves no folder behind. Best effort.
    void RemoveIfMadeAndEmpty();

    // The folder's descriptor (POSIX) or HANDLE (Windows), for its lock.
    std::intptr_t Handle() const { return Fd; }
    // Where the folder is now (it may have been renamed since it was opened), for messages.
    std::string CurrentPath() const;
    // The full path of a file in the folder, for messages.
    std::string FilePath(const std::string& fileName) const;

    // 0 when the folder at path exists and can be written, or is missing and can be made (the
    // nearest existing parent is a folder that can be written); otherwise the errno value that
    // making or using it would fail with. Changes nothing.
    static int Probe(const std::string& path);
    // The full path of path, for messages.
    static std::string PathOf(const std::string& path);
    // True for a name ReplaceFile uses while it writes.
    static bool IsTemporaryName(std::string_view name);
    // A new such name for fileName: ".SCD19960315.dat.k3x9q2ab", hidden on POSIX, and never a
    // name the schedule program reads.
    static std::string TemporaryNameFor(const std::string& fileName);
    // Tests take the way of file systems without unnamed files.
    static void SetUnnamedFilesForTesting(bool use) { UnnamedFiles = use; }

  private:
    bool CreateThroughTemporaryName(const std::string& fileName,
                                    const std::vector<std::string_view>& pieces);

    static inline bool UnnamedFiles = true;
    bool MadeHere = false;
    std::string Path;
    std::intptr_t Fd = -1;
};
