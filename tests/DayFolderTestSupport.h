// What the day folder's tests share: day_folder_test.cpp (every system), day_folder_posix_test.cpp
// (links, FIFOs, a full disk, a kill) and day_folder_windows_test.cpp (attributes, sharing, names
// and the lock file of Windows).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/FolderLock.h"
#include "tests/TestSupport.h"

// Names in the folder that are not day files (nor the lock's own file, where the system needs
// one): temporary files left behind.
inline std::vector<std::string> Leftovers(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("SCD", 0) != 0 && name != TFolderLock::LockFileName()) names.push_back(name);
    }
    return names;
}

class DayFolderTest : public TempDirTest {};
