// What the Windows-only tests share: the removal of a folder tree whose paths are longer than
// MAX_PATH, which the fixture's own clean-up cannot reach (std::filesystem in MinGW's run time
// takes neither long paths nor the "\\?\" prefix). Used by day_folder_windows_test.cpp and
// folder_walk_windows_test.cpp.
#pragma once

#include <string>

#include "platform/windows/WindowsSupport.h"

// Removes the folder tree at the path ("\\?\" and a full path), files first.
inline void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(path);
            } else {
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

// Removes the tree at the full path (UTF-8) when it goes, however the test ended.
class LongTreeRemoval {
  public:
    explicit LongTreeRemoval(const std::string& fullPath)
        : Path(L"\\\\?\\" + windows::WideFromUtf8(fullPath)) {}
    ~LongTreeRemoval() { RemoveTree(Path); }
    LongTreeRemoval(const LongTreeRemoval&) = delete;
    LongTreeRemoval& operator=(const LongTreeRemoval&) = delete;

  private:
    std::wstring Path;
};
