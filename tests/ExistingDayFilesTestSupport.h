// What the tests of existing day files share: existing_day_files_test.cpp (every system) and
// existing_day_files_posix_test.cpp (scdconv stopped by signals, a memory cap, a held folder, a
// FIFO): folder snapshots, schedules whose days interleave, the check that a stopped run took
// nothing away, and the folder states a run meets.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "conversion/ConversionRun.h"
#include "conversion/FolderTransaction.h"
#include "conversion/RecordDate.h"
#include "platform/FolderLock.h"
#include "tests/FakeView.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

// Every file in a folder by name, with its content; empty for a missing folder. The lock's own
// file (where the system needs one) and the hidden folder of the runs kept for undo are not the
// user's and are left out; any other folder shows as "<folder>".
inline Files Snapshot(const fs::path& folder) {
    Files files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name == TFolderLock::LockFileName() || name == RunRecordsFolder) continue;
        files[name] = fs::is_directory(fs::symlink_status(entry.path())) ? "<folder>"
                                                                         : ReadBytes(entry.path());
    }
    return files;
}

// A schedule of `days` days of January 1996 with `perDay` records each, the days interleaved so
// that a run stopped half-way has part of every day; `tag` tells one file's texts from another's.
struct Schedule {
    std::string Bytes;
    Files Complete;  // the day files of a finished run
    size_t Records = 0;
};

inline Schedule MakeSchedule(const std::string& tag, int days, int perDay, size_t width = 8) {
    Schedule s;
    for (int r = 0; r < perDay; ++r) {
        for (int d = 1; d <= days; ++d) {
            std::string text = tag + std::to_string(r) + std::string(width, 'a' + d % 26);
            s.Bytes += "1/" + std::to_string(d) + "/1996\t" + text + "\r\n";
            s.Complete[DayFileName("1996", 1, d)] += text + "\r\n";
            ++s.Records;
        }
    }
    return s;
}

// After a run that did not finish: the folder is exactly as it was, and no temporary file is left.
inline void ExpectNothingChanged(const Files& before, const Files& after, const std::string& row) {
    EXPECT_EQ(after, before) << row;
}

class ExistingDayFilesTest : public TempDirTest {
  protected:
    RunOutcome Convert(const std::string& file) { return Run.Run(file, "1996"); }

    TGrep Grep{nullptr};
    TConvertedTexts Converted;
    FakeView View;
    TRecordConverter Converter{[] { return std::string("1996"); }, Converted, View};
    TConversionRun Run{Grep, Converter, Converted, View};
};

enum class FolderState { Empty, SameFileBefore, OtherFileBefore, MergeIntoOther };

// Sets the folder up as the state says; the other file covers the same days and one more.
inline void Prepare(FolderState state, const Schedule& same, const Schedule& other) {
    fs::remove_all("1996");
    if (state == FolderState::Empty) return;
    fs::create_directory("1996");
    const Files& files = state == FolderState::SameFileBefore ? same.Complete : other.Complete;
    // MergeIntoOther: the other file's output, merged into by the run.
    for (const auto& [name, content] : files) WriteBytes("1996/" + name, content);
}

inline const char* Name(FolderState state) {
    switch (state) {
        case FolderState::Empty:
            return "empty folder";
        case FolderState::SameFileBefore:
            return "complete earlier output";
        case FolderState::OtherFileBefore:
            return "another file's output";
        case FolderState::MergeIntoOther:
            return "merged into another file's output";
    }
    return "";
}
