// The year folder and atomic day files on Windows (see DayFolder.h for the promises).
//
// What the system promises here: MoveFileExW within one folder is a rename of the directory
// entry, so readers find the old file or the new one; without MOVEFILE_REPLACE_EXISTING it
// fails on an existing name (ERROR_ALREADY_EXISTS), so a new day file never lands on one;
// with MOVEFILE_WRITE_THROUGH it returns only once the move is on the disk. FlushFileBuffers
// puts a file's content on the disk before it is moved into place. Windows has no call that
// flushes a folder for an ordinary user (a volume handle needs an administrator), so Sync has
// nothing left to do: each file was flushed and each move written through. What Wine cannot
// show (NTFS under a power cut) is said in the README.
//
// The folder is held open (FILE_FLAG_BACKUP_SEMANTICS) for CurrentPath, without letting it be
// deleted or renamed while the run holds it: its files are reached by the folder's full path,
// made when it was opened, which must keep leading to the same folder (the current directory
// never matters).
//
// A replaced file keeps its attributes (read-only, hidden, archive): a read-only day file
// cannot be replaced by a move, so the attribute is taken off, the move made, and the
// attributes put on the new file; a failed move puts the attribute back. A move the system
// refuses says "access denied" for a folder at the name and for a file another program holds
// open alike: the day file's error tells them apart (EISDIR, EBUSY), as the user must act on
// each differently. A folder name Windows does not allow (CON, "a:b", a final dot) is refused
// before anything is made (WindowsSupport.h). Tested by day_folder_test and
// day_folder_windows_test under Wine.
#include "platform/DayFolder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/Files.h"
#include "platform/windows/WindowsSupport.h"

using windows::LastErrno;
using windows::SystemPath;
using windows::THandle;

namespace {

constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::wstring Wide(const std::string& path) {
    return SystemPath(path);
}

// Removes the temporary file unless it was moved into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(std::wstring path) : Path(std::move(path)) {}
    ~TemporaryFile() {
        if (!Path.empty()) DeleteFileW(Path.c_str());
    }
    const std::wstring& Get() const { return Path; }
    void Release() { Path.clear(); }

  private:
    std::wstring Path;
};

size_t TotalSize(const std::vector<std::string_view>& pieces) {
    size_t total = 0;
    for (std::string_view piece : pieces) total += piece.size();
    return total;
}

// Writes every piece and flushes the file to the disk; the errno value of a failure, else 0.
int WriteAllAndFlush(HANDLE file, const std::vector<std::string_view>& pieces) {
    for (std::string_view piece : pieces) {
        size_t done = 0;
        while (done < piece.size()) {
            DWORD chunk = static_cast<DWORD>(std::min<size_t>(piece.size() - done, 1u << 30));
            DWORD written = 0;
            if (!WriteFile(file, piece.data() + done, chunk, &written, nullptr)) return LastErrno();
            done += written;
        }
    }
    if (!FlushFileBuffers(file)) return LastErrno();
    return 0;
}

// True when the open file holds exactly the pieces; it is read in blocks.
bool HoldsExactly(HANDLE file, const std::vector<std::string_view>& pieces) {
    std::vector<char> buffer(64 * 1024);
    TPiecesComparer comparer(pieces);
    while (true) {
        DWORD n = 0;
        if (!ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr))
            return false;
        if (n == 0) return comparer.Whole();
        if (!comparer.Take(buffer.data(), n)) return false;
    }
}

// Makes the folder and every missing parent; the errno value of a failure, else 0.
int MakeFolders(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr)) return 0;
    DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS) return 0;
    if (error != ERROR_PATH_NOT_FOUND) return windows::ErrnoFromWindowsError(error);
    size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos || separator == 0) return ENOENT;
    std::wstring parent = path.substr(0, separator);
    if (parent.size() <= 2 || parent.back() == L':' || parent.back() == L'?') return ENOENT;
    if (int made = MakeFolders(parent)) return made;
    if (CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    return LastErrno();
}

// Creates a new file beside fileName under a temporary name (another is tried when one is
// taken); its handle with the name in temporary, or an invalid handle.
HANDLE OpenTemporaryFile(const TDayFolder& folder, const std::string& fileName,
                         std::wstring& temporary) {
    for (int attempt = 0;; ++attempt) {
        temporary = Wide(folder.FilePath(TDayFolder::TemporaryNameFor(fileName)));
        HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS || attempt == 100)
            return file;
    }
}

HANDLE AsHandle(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

// A folder name Windows does not allow, as the error the system would give for it.
int ForbiddenNameError(const std::string& fullPath) {
    DWORD error = windows::ForbiddenNameIn(windows::WideFromUtf8(fullPath));
    return error != 0 ? windows::ErrnoFromWindowsError(error) : 0;
}

// Why a day file cannot be replaced by a move that the system refused with "access denied":
// a folder at the name (EISDIR, as POSIX says), another program that holds the file open without
// letting it be deleted (EBUSY: the file is in use), or the access itself.
int WhyNotReplaced(const std::wstring& target) {
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return EISDIR;
    THandle probe(CreateFileW(target.c_str(), DELETE, ShareAll, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!probe.Valid() && GetLastError() == ERROR_SHARING_VIOLATION) return EBUSY;
    return EACCES;
}

}  // namespace

TDayFolder::TDayFolder(const std::string& path) : Path(PathOf(path)) {
    if (int forbidden = ForbiddenNameError(Path)) throw EFolderError(Path, forbidden);
    MadeHere = GetFileAttributesW(Wide(Path).c_str()) == INVALID_FILE_ATTRIBUTES;
    int made = MakeFolders(Wide(Path));
    HANDLE folder = CreateFileW(Wide(Path).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) {
        int error = LastErrno();
        if (error == ENOENT && made) error = made;
        throw EFolderError(Path, error);
    }
    THandle owner(folder);
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(folder, &info)) throw EFolderError(Path, LastErrno());
    if (!(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) throw EFolderError(Path, ENOTDIR);
    // Whether files can be made here: a file that goes when it is closed.
    HANDLE probe = CreateFileW(Wide(FilePath(TemporaryNameFor("SCDprobe.dat"))).c_str(),
                               GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (probe == INVALID_HANDLE_VALUE) throw EFolderError(Path, LastErrno());
    CloseHandle(probe);
    Fd = reinterpret_cast<std::intptr_t>(owner.Release());
}

TDayFolder::~TDayFolder() {
    if (Fd != -1) CloseHandle(AsHandle(Fd));
}

DayFileState TDayFolder::Look(const std::string& fileName,
                              const std::vector<std::string_view>& pieces) const {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(Wide(FilePath(fileName)).c_str(), GetFileExInfoStandard, &data)) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                   ? DayFileState::Missing
                   : DayFileState::Different;
    }
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
        return DayFileState::Different;
    uint64_t size = (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
    if (size != TotalSize(pieces)) return DayFileState::Different;
    THandle file(CreateFileW(Wide(FilePath(fileName)).c_str(), GENERIC_READ, ShareAll, nullptr,
                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) return DayFileState::Different;
    return HoldsExactly(file.Get(), pieces) ? DayFileState::Same : DayFileState::Different;
}

void TDayFolder::ReplaceFile(const std::string& fileName,
                             const std::vector<std::string_view>& pieces) {
    auto fail = [&](int error) { throw EDayFileError(FilePath(fileName), error); };
    std::wstring temporaryPath;
    THandle file(OpenTemporaryFile(*this, fileName, temporaryPath));
    if (!file.Valid()) fail(LastErrno());
    TemporaryFile temporary(temporaryPath);
    if (int error = WriteAllAndFlush(file.Get(), pieces)) fail(error);
    if (!file.Close()) fail(LastErrno());

    const std::wstring target = Wide(FilePath(fileName));
    DWORD old = GetFileAttributesW(target.c_str());
    const bool keepAttributes = old != INVALID_FILE_ATTRIBUTES &&
                                !(old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    const bool readOnly = keepAttributes && (old & FILE_ATTRIBUTE_READONLY);
    if (readOnly && !SetFileAttributesW(target.c_str(), old & ~FILE_ATTRIBUTE_READONLY))
        fail(LastErrno());
    if (!MoveFileExW(temporary.Get().c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        int error = LastErrno();
        if (error == EACCES) error = WhyNotReplaced(target);
        if (readOnly) SetFileAttributesW(target.c_str(), old);
        fail(error);
    }
    temporary.Release();
    if (keepAttributes) {
        const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_ARCHIVE;
        if ((old & kept) != FILE_ATTRIBUTE_ARCHIVE &&
            !SetFileAttributesW(target.c_str(), old & kept))
            fail(LastErrno());
    }
}

bool TDayFolder::CreateFile(const std::string& fileName,
                            const std::vector<std::string_view>& pieces) {
    auto fail = [&](int error) { throw EDayFileError(FilePath(fileName), error); };
    // No look first: the move below refuses an existing name, and the run has just looked.
    const std::wstring target = Wide(FilePath(fileName));
    std::wstring temporaryPath;
    THandle file(OpenTemporaryFile(*this, fileName, temporaryPath));
    if (!file.Valid()) fail(LastErrno());
    TemporaryFile temporary(temporaryPath);
    if (int error = WriteAllAndFlush(file.Get(), pieces)) fail(error);
    if (!file.Close()) fail(LastErrno());
    if (!MoveFileExW(temporary.Get().c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
        fail(windows::ErrnoFromWindowsError(error));
    }
    temporary.Release();
    return true;
}

int TDayFolder::RemoveLeftovers() {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(Wide(FilePath(".SCD*")).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return 0;
    std::vector<std::string> names;
    do {
        std::string name = windows::Utf8FromWide(found.cFileName);
        if (IsTemporaryName(name)) names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    int removed = 0;
    for (const std::string& name : names)
        if (DeleteFileW(Wide(FilePath(name)).c_str())) ++removed;
    return removed;
}

void TDayFolder::Sync() {
    // Every file was flushed before its move, and every move written through (see the top).
}

EntryKind TDayFolder::KindOf(const std::string& name) const {
    DWORD attributes = GetFileAttributesW(Wide(FilePath(name)).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? EntryKind::Missing
                                                                              : EntryKind::Other;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return EntryKind::Other;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return EntryKind::Folder;
    return EntryKind::File;
}

std::string TDayFolder::PrepareFile(const std::string& fileName,
                                    const std::vector<std::string_view>& pieces) {
    auto fail = [&](int error) { throw EDayFileError(FilePath(fileName), error); };
    std::wstring temporaryPath;
    THandle file(OpenTemporaryFile(*this, fileName, temporaryPath));
    if (!file.Valid()) fail(LastErrno());
    TemporaryFile temporary(temporaryPath);
    if (int error = WriteAllAndFlush(file.Get(), pieces)) fail(error);
    if (!file.Close()) fail(LastErrno());
    // The replaced file's attributes (read-only, hidden) go with the new content; a read-only
    // file can still be moved to its name.
    DWORD old = GetFileAttributesW(Wide(FilePath(fileName)).c_str());
    const DWORD kept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                       FILE_ATTRIBUTE_ARCHIVE;
    if (old != INVALID_FILE_ATTRIBUTES &&
        !(old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
        (old & kept) != FILE_ATTRIBUTE_ARCHIVE &&
        !SetFileAttributesW(temporary.Get().c_str(), (old & kept) | FILE_ATTRIBUTE_ARCHIVE))
        fail(LastErrno());
    temporary.Release();
    size_t separator = temporaryPath.find_last_of(L"\\/");
    return windows::Utf8FromWide(temporaryPath.substr(separator + 1));
}

void TDayFolder::KeepCopy(const std::string& name, const std::string& copyName) {
    // A move: hard links need NTFS and are refused for many a share, and a moved file keeps its
    // attributes. The journal of the run puts it back should anything fail.
    if (!MoveFileExW(Wide(FilePath(name)).c_str(), Wide(FilePath(copyName)).c_str(),
                     MOVEFILE_WRITE_THROUGH))
        throw EDayFileError(FilePath(name), LastErrno());
}

bool TDayFolder::Move(const std::string& from, const std::string& to, bool replace) {
    const std::wstring target = Wide(FilePath(to));
    if (!replace) {
        if (MoveFileExW(Wide(FilePath(from)).c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
            return true;
        DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
        throw EDayFileError(FilePath(to), windows::ErrnoFromWindowsError(error));
    }
    DWORD old = GetFileAttributesW(target.c_str());
    const bool readOnly = old != INVALID_FILE_ATTRIBUTES && !(old & FILE_ATTRIBUTE_DIRECTORY) &&
                          (old & FILE_ATTRIBUTE_READONLY);
    if (readOnly) SetFileAttributesW(target.c_str(), old & ~FILE_ATTRIBUTE_READONLY);
    if (!MoveFileExW(Wide(FilePath(from)).c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        int error = LastErrno();
        if (error == EACCES) error = WhyNotReplaced(target);
        if (readOnly) SetFileAttributesW(target.c_str(), old);
        throw EDayFileError(FilePath(to), error);
    }
    return true;
}

bool TDayFolder::Remove(const std::string& name) {
    const std::wstring path = Wide(FilePath(name));
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return GetLastError() == ERROR_FILE_NOT_FOUND;
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    return DeleteFileW(path.c_str()) != 0;
}

void TDayFolder::MakeFolder(const std::string& name) {
    const std::wstring path = Wide(FilePath(name));
    if (CreateDirectoryW(path.c_str(), nullptr)) {
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN);
        return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw EFolderError(FilePath(name), LastErrno());
}

void TDayFolder::RemoveFolder(const std::string& name) {
    for (const std::string& entry : List(name)) {
        std::string inner = name + "/" + entry;
        if (KindOf(inner) == EntryKind::Folder) {
            RemoveFolder(inner);
        } else {
            Remove(inner);
        }
    }
    RemoveDirectoryW(Wide(FilePath(name)).c_str());
}

std::vector<std::string> TDayFolder::List(const std::string& name) const {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    std::string pattern = name.empty() ? std::string("*") : name + "/*";
    HANDLE search = FindFirstFileExW(Wide(FilePath(pattern)).c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string entry = windows::Utf8FromWide(found.cFileName);
        if (entry != "." && entry != "..") names.push_back(entry);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

void TDayFolder::WriteSmallFile(const std::string& name, const std::string& text) {
    THandle file(CreateFileW(Wide(FilePath(name)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.Valid()) throw EDayFileError(FilePath(name), LastErrno());
    if (int error = WriteAllAndFlush(file.Get(), {std::string_view(text)}))
        throw EDayFileError(FilePath(name), error);
    if (!file.Close()) throw EDayFileError(FilePath(name), LastErrno());
}

bool TDayFolder::ReadWholeFile(const std::string& name, std::string& content) const {
    content.clear();
    if (KindOf(name) != EntryKind::File) return false;
    THandle file(CreateFileW(Wide(FilePath(name)).c_str(), GENERIC_READ, ShareAll, nullptr,
                             OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file.Valid()) return false;
    std::vector<char> buffer(64 * 1024);
    while (true) {
        DWORD n = 0;
        if (!ReadFile(file.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr))
            return false;
        if (n == 0) return true;
        content.append(buffer.data(), n);
    }
}

void TDayFolder::RemoveIfMadeAndEmpty() {
    if (!MadeHere) return;
    for (const std::string& entry : List(""))
        if (entry != ".scdconv.lock") return;
    // The folder's own handle does not let it be deleted: close it first.
    CloseHandle(AsHandle(Fd));
    Fd = -1;
    DeleteFileW(Wide(FilePath(".scdconv.lock")).c_str());
    RemoveDirectoryW(Wide(Path).c_str());
}

std::string TDayFolder::CurrentPath() const {
    std::vector<wchar_t> buffer(MAX_PATH);
    while (true) {
        DWORD length = GetFinalPathNameByHandleW(AsHandle(Fd), buffer.data(),
                                                 static_cast<DWORD>(buffer.size()),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0) return Path;
        if (length < buffer.size())
            return windows::PathForPeople(std::wstring_view(buffer.data(), length));
        buffer.resize(length + 1);
    }
}

// The folder's files are reached by the path it was opened at (see the top), so that is the
// path to name them by; asking the system for the folder's path again for every file would
// cost a look-up each.
std::string TDayFolder::FilePath(const std::string& fileName) const {
    return JoinPath(Path, fileName);
}

std::string TDayFolder::PathOf(const std::string& path) {
    if (IsAbsolutePath(path)) return path;
    try {
        return JoinPath(GetCurrentDir(), path);
    } catch (const EInOutError&) {
        return path;
    }
}

int TDayFolder::Probe(const std::string& path) {
    if (int forbidden = ForbiddenNameError(PathOf(path))) return forbidden;
    FileStatus status = StatusOf(path);
    if (status.Kind == FileKind::Directory) return 0;
    if (status.Kind != FileKind::Missing) return ENOTDIR;
    if (status.ErrorCode != ENOENT) return status.ErrorCode;
    // Missing: can it be made? The nearest existing parent decides.
    std::string full = PathOf(path);
    size_t separator = full.find_last_of("\\/");
    if (separator == std::string::npos || separator < 3) return ENOENT;
    return Probe(full.substr(0, separator));
}
