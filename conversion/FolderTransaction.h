// TFolderTransaction: the day files of one run changed as one step, kept so that the step can be
// taken back. A run that finished prepares every new content in a hidden temporary file of the
// year folder (a stop is honoured between files), then commits:
//
//   1. a journal in the hidden folder ".scdconv-runs/NNNNNN/" names every temporary file, the day
//      file it goes to and its size and checksum; the journal and the temporary files are put on
//      the disk;
//   2. each day file that is replaced is kept in that folder (a hard link, or a move where the
//      file system has no links), then the temporary file is moved to its name;
//   3. an empty file "committed" marks the journal finished, and everything goes on the disk.
//
// A failure in 1 or 2 puts back what was there and removes the temporary files; a kill leaves an
// unfinished journal, which Recover - called by every run, holding the folder's lock, before it
// looks at anything - plays backwards, so the folder always holds what it held before one whole
// run or after it. The hidden folder keeps the last KeptRuns runs; Undo takes the last of them
// back, file by file, keeping (and naming) a day file changed since the run, and keeping its
// content from before the run aside in the hidden folder, where the user can still get it. Version
// 0.8 of the schedule program reads only SCD*.dat files, so it never sees the hidden folder or the
// temporary files. Tested by conversion_run_test and existing_day_files_test.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DayFolder.h"

// How many committed runs the hidden folder keeps for Undo.
inline constexpr size_t KeptRuns = 10;
// The hidden folder of the run records inside the year folder.
inline constexpr const char* RunRecordsFolder = ".scdconv-runs";

// A checksum of a day file's content (64-bit FNV-1a), to tell whether a file still holds what a
// run wrote.
uint64_t ContentChecksum(const std::vector<std::string_view>& pieces);

class TFolderTransaction {
  public:
    // The folder (which must outlive the transaction) is held under its lock by the caller.
    explicit TFolderTransaction(TDayFolder& folder);
    // Removes the temporary files of a transaction that was not committed.
    ~TFolderTransaction();
    TFolderTransaction(const TFolderTransaction&) = delete;
    TFolderTransaction& operator=(const TFolderTransaction&) = delete;

    // Writes the new content of dayFile to a temporary file; replace: a file is there now (it is
    // kept for Undo). Raises EDayFileError.
    void Prepare(const std::string& dayFile, const std::vector<std::string_view>& pieces,
                 bool replace);
    // Moves every prepared file into place as described at the top. On a failure everything is
    // put back as it was before and the failure (EDayFileError, EFolderError, EFlushError)
    // passes on.
    void Commit();
    size_t Prepared() const { return Entries.size(); }

    // Plays back an unfinished journal that a killed run left; the number of day files put back.
    // Then removes the temporary files killed runs left.
    static int Recover(TDayFolder& folder);

    // What Undo did.
    struct UndoReport {
        bool Found = false;                // there was a run to take back
        int64_t Restored = 0;              // day files given their content before the run
        int64_t Removed = 0;               // day files the run had created, removed
        std::vector<std::string> Refused;  // day files changed since the run: kept as they are
        // When some of those had been replaced by the run: the folder (inside the year folder)
        // that keeps them as they were before it, for the user to take back by hand.
        std::string KeptIn;
    };
    // Takes back the last committed run of the folder. Its record goes, but for the copies from
    // before the run of the day files it refused, which stay in KeptIn.
    static UndoReport Undo(TDayFolder& folder);
    // How many runs can be taken back.
    static size_t UndoableRuns(TDayFolder& folder);

    // Tests strike here: called before each file is prepared ("prepare"), before each file is
    // moved into place ("commit"), and before each flush ("flush"), with the file's index (the
    // flush's: 0 before the moves, 1 after them). What it throws is what that step would raise.
    static inline std::function<void(std::string_view step, size_t index)> FaultForTesting;

    struct Entry {
        bool Replace = false;
        std::string DayFile;
        std::string Temporary;
        uint64_t Size = 0;
        uint64_t Checksum = 0;
    };

  private:
    void RollBack();

    TDayFolder& Folder;
    std::string RunFolder;  // ".scdconv-runs/NNNNNN", once the journal is written
    std::vector<Entry> Entries;
    bool Committed = false;
};
