// The run's day files as one step, its journal, recovery and undo (see FolderTransaction.h).
#include "conversion/FolderTransaction.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace {

constexpr const char* JournalName = "journal";
constexpr const char* CommittedName = "committed";
constexpr const char* JournalHeader = "scdconv journal 1\n";

std::string InRecords(const std::string& name) {
    return std::string(RunRecordsFolder) + "/" + name;
}

bool IsRunName(const std::string& name) {
    return name.size() == 6 &&
           std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The run folders below the hidden folder, oldest first ("000001", "000002", ...).
std::vector<std::string> RunFolders(const TDayFolder& folder) {
    std::vector<std::string> runs;
    for (const std::string& name : folder.List(RunRecordsFolder))
        if (IsRunName(name)) runs.push_back(InRecords(name));
    std::sort(runs.begin(), runs.end());
    return runs;
}

bool IsCommitted(const TDayFolder& folder, const std::string& run) {
    return folder.KindOf(run + "/" + CommittedName) == EntryKind::File;
}

std::string NextRunName(const TDayFolder& folder) {
    std::vector<std::string> runs = RunFolders(folder);
    unsigned long next = 1;
    if (!runs.empty()) next = std::stoul(runs.back().substr(runs.back().size() - 6)) + 1;
    char name[16];
    std::snprintf(name, sizeof name, "%06lu", next % 1000000);
    return name;
}

std::string JournalText(const std::vector<TFolderTransaction::Entry>& entries) {
    std::string text = JournalHeader;
    char numbers[64];
    for (const TFolderTransaction::Entry& entry : entries) {
        std::snprintf(numbers, sizeof numbers, "%llu\t%016llx",
                      static_cast<unsigned long long>(entry.Size),
                      static_cast<unsigned long long>(entry.Checksum));
        text += entry.Replace ? "R\t" : "N\t";
        text += entry.DayFile + "\t" + entry.Temporary + "\t" + numbers + "\n";
    }
    return text;
}

// The entries of a journal; a line cut short by a kill is left out (its temporary file is a
// leftover that Recover removes).
std::vector<TFolderTransaction::Entry> ReadJournal(const TDayFolder& folder,
                                                   const std::string& run) {
    std::vector<TFolderTransaction::Entry> entries;
    std::string text;
    if (!folder.ReadWholeFile(run + "/" + JournalName, text)) return entries;
    size_t at = text.rfind(JournalHeader, 0) == 0 ? std::char_traits<char>::length(JournalHeader)
                                                  : text.size();
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) break;
        std::string line = text.substr(at, end - at);
        at = end + 1;
        std::vector<std::string> fields;
        for (size_t start = 0;;) {
            size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (fields.size() != 5 || (fields[0] != "R" && fields[0] != "N")) continue;
        TFolderTransaction::Entry entry;
        entry.Replace = fields[0] == "R";
        entry.DayFile = fields[1];
        entry.Temporary = fields[2];
        entry.Size = std::strtoull(fields[3].c_str(), nullptr, 10);
        entry.Checksum = std::strtoull(fields[4].c_str(), nullptr, 16);
        // Only plain names inside the year folder: a damaged journal must not reach elsewhere.
        if (entry.DayFile.find_first_of("/\\") != std::string::npos ||
            entry.Temporary.find_first_of("/\\") != std::string::npos ||
            !TDayFolder::IsTemporaryName(entry.Temporary))
            continue;
        entries.push_back(std::move(entry));
    }
    return entries;
}

// Whether the file at name holds what the run wrote there.
bool HoldsRunContent(const TDayFolder& folder, const TFolderTransaction::Entry& entry) {
    std::string content;
    if (!folder.ReadWholeFile(entry.DayFile, content)) return false;
    return content.size() == entry.Size && ContentChecksum({content}) == entry.Checksum;
}

// After an undo that refused day files changed since the run: the run's folder, which now holds
// only their copies from before the run, leaves the runs that can be taken back (so the next
// undo reaches the run before it) under a name of its own, "000007-kept", that no run, recovery
// or clean-up of old runs touches. Returns that name (inside the year folder).
std::string SetAside(TDayFolder& folder, const std::string& run) {
    folder.Remove(run + "/" + CommittedName);
    folder.Remove(run + "/" + JournalName);
    for (int attempt = 1;; ++attempt) {
        std::string kept = run + "-kept" + (attempt > 1 ? "-" + std::to_string(attempt) : "");
        if (folder.Move(run, kept, false)) return kept;
    }
}

// Puts one entry back as it was before the run, from any point of the commit; true when the
// folder now holds the old state for it.
bool PlayBack(TDayFolder& folder, const std::string& run, const TFolderTransaction::Entry& entry) {
    bool moved = folder.KindOf(entry.Temporary) == EntryKind::Missing;
    try {
        if (entry.Replace) {
            std::string copy = run + "/" + entry.DayFile;
            if (folder.KindOf(copy) != EntryKind::Missing) {
                if (!moved && folder.KindOf(entry.DayFile) != EntryKind::Missing) {
                    folder.Remove(copy);  // a link beside the untouched day file
                } else {
                    folder.Move(copy, entry.DayFile, true);
                }
            }
        } else if (moved && HoldsRunContent(folder, entry)) {
            folder.Remove(entry.DayFile);
        }
    } catch (const EDayFileError&) {
        return false;
    }
    folder.Remove(entry.Temporary);
    return true;
}

void Strike(std::string_view step, size_t index) {
    if (TFolderTransaction::FaultForTesting) TFolderTransaction::FaultForTesting(step, index);
}

}  // namespace

uint64_t ContentChecksum(const std::vector<std::string_view>& pieces) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (std::string_view piece : pieces) {
        for (unsigned char c : piece) {
            hash ^= c;
            hash *= 0x100000001b3ull;
        }
    }
    return hash;
}

TFolderTransaction::TFolderTransaction(TDayFolder& folder) : Folder(folder) {}

TFolderTransaction::~TFolderTransaction() {
    if (Committed) return;
    for (const Entry& entry : Entries) Folder.Remove(entry.Temporary);
}

void TFolderTransaction::Prepare(const std::string& dayFile,
                                 const std::vector<std::string_view>& pieces, bool replace) {
    Entry entry;
    entry.Replace = replace;
    entry.DayFile = dayFile;
    for (std::string_view piece : pieces) entry.Size += piece.size();
    entry.Checksum = ContentChecksum(pieces);
    Strike("prepare", Entries.size());
    entry.Temporary = Folder.PrepareFile(dayFile, pieces);
    Entries.push_back(std::move(entry));
}

void TFolderTransaction::RollBack() {
    for (auto entry = Entries.rbegin(); entry != Entries.rend(); ++entry)
        PlayBack(Folder, RunFolder, *entry);
    if (!RunFolder.empty()) Folder.RemoveFolder(RunFolder);
    if (Folder.List(RunRecordsFolder).empty()) Folder.RemoveFolder(RunRecordsFolder);
    Entries.clear();
}

void TFolderTransaction::Commit() {
    if (Entries.empty()) return;
    try {
        Folder.MakeFolder(RunRecordsFolder);
        RunFolder = InRecords(NextRunName(Folder));
        Folder.MakeFolder(RunFolder);
        Folder.WriteSmallFile(RunFolder + "/" + JournalName, JournalText(Entries));
        Strike("flush", 0);
        Folder.Sync();  // the journal and every temporary file, before anything moves
        for (size_t i = 0; i < Entries.size(); ++i) {
            const Entry& entry = Entries[i];
            Strike("commit", i);
            if (entry.Replace) {
                Folder.KeepCopy(entry.DayFile, RunFolder + "/" + entry.DayFile);
                Folder.Move(entry.Temporary, entry.DayFile, true);
            } else if (!Folder.Move(entry.Temporary, entry.DayFile, false)) {
                throw EDayFileError(Folder.FilePath(entry.DayFile), EEXIST);
            }
        }
        Strike("flush", 1);
        Folder.WriteSmallFile(RunFolder + "/" + CommittedName, std::string());
        Folder.Sync();
    } catch (...) {
        RollBack();
        throw;
    }
    Committed = true;
    // The oldest runs beyond the kept ones cannot be taken back any more.
    std::vector<std::string> runs = RunFolders(Folder);
    for (size_t i = 0; i + KeptRuns < runs.size(); ++i) Folder.RemoveFolder(runs[i]);
}

int TFolderTransaction::Recover(TDayFolder& folder) {
    int putBack = 0;
    for (const std::string& run : RunFolders(folder)) {
        if (IsCommitted(folder, run)) continue;
        std::vector<Entry> entries = ReadJournal(folder, run);
        for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
            if (PlayBack(folder, run, *entry)) ++putBack;
        folder.RemoveFolder(run);
    }
    folder.RemoveLeftovers();
    if (putBack > 0) folder.Sync();
    return putBack;
}

TFolderTransaction::UndoReport TFolderTransaction::Undo(TDayFolder& folder) {
    UndoReport report;
    std::vector<std::string> runs = RunFolders(folder);
    while (!runs.empty() && !IsCommitted(folder, runs.back())) runs.pop_back();
    if (runs.empty()) return report;
    report.Found = true;
    const std::string& run = runs.back();
    bool keptCopies = false;  // a replaced day file changed since: its copy must stay
    std::vector<Entry> entries = ReadJournal(folder, run);
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        if (entry->Replace) {
            std::string copy = run + "/" + entry->DayFile;
            if (folder.KindOf(copy) == EntryKind::Missing) continue;  // put back already
            if (!HoldsRunContent(folder, *entry)) {
                report.Refused.push_back(entry->DayFile);
                keptCopies = true;
                continue;
            }
            folder.Move(copy, entry->DayFile, true);
            ++report.Restored;
        } else {
            if (folder.KindOf(entry->DayFile) == EntryKind::Missing) continue;
            if (!HoldsRunContent(folder, *entry)) {
                report.Refused.push_back(entry->DayFile);
                continue;
            }
            if (folder.Remove(entry->DayFile)) ++report.Removed;
        }
    }
    std::sort(report.Refused.begin(), report.Refused.end());
    if (keptCopies) {
        // The day files before the run of those refused stay where the user can take them.
        report.KeptIn = SetAside(folder, run);
    } else {
        folder.RemoveFolder(run);
    }
    folder.Sync();
    return report;
}

size_t TFolderTransaction::UndoableRuns(TDayFolder& folder) {
    size_t count = 0;
    for (const std::string& run : RunFolders(folder))
        if (IsCommitted(folder, run)) ++count;
    return count;
}
