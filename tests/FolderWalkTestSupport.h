// The fixture of the folder walk's tests, shared by folder_walk_test.cpp (every system) and the
// part each system adds (folder_walk_posix_test.cpp, folder_walk_windows_test.cpp): a folder "d"
// with a file, a file with a Japanese name and a sub-folder - what every system can hold.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "platform/FolderWalk.h"
#include "tests/TestSupport.h"

class FolderWalkTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        std::filesystem::create_directories("d/sub");
        WriteBytes("d/file", "x");
        // A Japanese name: UTF-8 bytes on POSIX, UTF-16 on Windows.
        WriteBytes(std::filesystem::path(u8"d/会議"), "x");
    }

    // The listing's names with their kinds.
    static std::map<std::string, TEntryKind> KindsOf(const TFolderListing& listing) {
        std::map<std::string, TEntryKind> kinds;
        for (const TFolderEntry& entry : listing.Entries) kinds[entry.Name] = entry.Kind;
        return kinds;
    }
};
