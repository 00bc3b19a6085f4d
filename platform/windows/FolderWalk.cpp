// Folder listings and link targets on Windows (see platform/FolderWalk.h): FindFirstFileExW over
// "path\*" for the names, a handle on the folder for its identity, UTF-8 paths turned into UTF-16
// ones. Tested by folder_walk_test (its portable cases, and folder_walk_windows_test.cpp for long
// absolute paths) and file_walker_test under Wine; links have been tried by hand only (Wine 8
// makes no symbolic links for a program).
#include "platform/FolderWalk.h"

#include <cerrno>
#include <cstring>
#include <cwchar>

#include "platform/windows/WindowsSupport.h"

namespace {

// The reparse points that the Linux subsystem makes for a socket, a FIFO and the two kinds of
// device (not all SDK headers name them).
constexpr DWORD ReparseTagLinuxSocket = 0x80000023;
constexpr DWORD ReparseTagLinuxFifo = 0x80000024;
constexpr DWORD ReparseTagLinuxCharDevice = 0x80000025;
constexpr DWORD ReparseTagLinuxBlockDevice = 0x80000026;

// Owns a search handle from FindFirstFileExW.
class TFindHandle {
  public:
    explicit TFindHandle(HANDLE handle) : Handle(handle) {}
    ~TFindHandle() {
        if (Valid()) FindClose(Handle);
    }
    TFindHandle(const TFindHandle&) = delete;
    TFindHandle& operator=(const TFindHandle&) = delete;
    bool Valid() const { return Handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return Handle; }

  private:
    HANDLE Handle;
};

// UTF-8 to UTF-16; nullopt when the bytes are not UTF-8 (no file can have such a name).
std::optional<std::wstring> Utf8ToWide(const std::string& utf8) {
    if (utf8.empty()) return std::wstring();
    const int size = static_cast<int>(utf8.size());
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length == 0) return std::nullopt;
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

// The path as it is handed to the system (WindowsSupport.h); nullopt when the bytes are not
// UTF-8, which no file's name can be.
std::optional<std::wstring> ListingPath(const std::string& path) {
    if (!Utf8ToWide(path)) return std::nullopt;
    return windows::SystemPath(path);
}

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// The pattern that lists every name in the folder.
std::wstring EveryNameIn(std::wstring folder) {
    if (folder.empty()) return L"*";  // FindFirstFileExW then reports the missing folder
    if (!IsSeparator(folder.back()) && folder.back() != L':') folder += L'\\';
    return folder + L"*";
}

// Opens what the path leads to, links followed, for its attributes only (so that a folder whose
// names may not be read can still be told apart from others). Folders need backup semantics.
HANDLE OpenForAttributes(const std::wstring& path) {
    return CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// What an open handle leads to, with the facts a listing needs when it is a file or folder on
// a disk; nullopt (GetLastError says why) when the system does not tell. A pipe or a console
// (a FIFO under Wine, \\.\pipe\x, NUL, CON) is other.
std::optional<TEntryKind> KindOfHandle(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
    if (GetFileType(handle) != FILE_TYPE_DISK) return TEntryKind::Other;
    if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
    return info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? TEntryKind::Folder : TEntryKind::File;
}

// The 128-bit id where the file system has one (ReFS), else the 64-bit file index.
TFileIdentity IdentityOf(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info) {
    FILE_ID_INFO id;
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        TFileIdentity identity;
        identity.Volume = id.VolumeSerialNumber;
        static_assert(sizeof id.FileId.Identifier == 2 * sizeof(uint64_t));
        std::memcpy(&identity.IdLow, id.FileId.Identifier, sizeof identity.IdLow);
        std::memcpy(&identity.IdHigh, id.FileId.Identifier + sizeof identity.IdLow,
                    sizeof identity.IdHigh);
        return identity;
    }
    return {info.dwVolumeSerialNumber, 0,
            (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// What a listed name is. Links and junctions (name surrogates) are links, and so is a reparse
// point whose tag is not given (Wine marks a folder's symbolic link so, with tag 0, which no
// Windows file system uses). A reparse point of another kind (a file kept in the cloud, a
// deduplicated or compressed file) is the file or folder it shows.
TEntryKind KindOfFound(const WIN32_FIND_DATAW& found) {
    const DWORD attributes = found.dwFileAttributes;
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        const DWORD tag = found.dwReserved0;  // the reparse tag, for a reparse point
        if (tag == 0 || IsReparseTagNameSurrogate(tag)) return TEntryKind::Link;
        if (tag == ReparseTagLinuxSocket || tag == ReparseTagLinuxFifo ||
            tag == ReparseTagLinuxCharDevice || tag == ReparseTagLinuxBlockDevice) {
            return TEntryKind::Other;
        }
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return TEntryKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE) return TEntryKind::Other;
    return TEntryKind::File;
}

bool IsDotOrDotDot(const wchar_t* name) {
    return std::wcscmp(name, L".") == 0 || std::wcscmp(name, L"..") == 0;
}

// The folder's names into the listing: a search that cannot start (no permission to list the
// folder) is a folder that cannot be opened; one that breaks off, a listing cut short.
void ReadNames(const std::wstring& folder, TFolderListing& listing) {
    WIN32_FIND_DATAW found;
    const TFindHandle search(FindFirstFileExW(EveryNameIn(folder).c_str(), FindExInfoBasic, &found,
                                              FindExSearchNameMatch, nullptr,
                                              FIND_FIRST_EX_LARGE_FETCH));
    if (!search.Valid()) {
        const DWORD error = GetLastError();
        // No name at all (a drive's empty root has not even "." and "..") is no error.
        if (error != ERROR_FILE_NOT_FOUND) listing.OpenError = windows::ErrnoFromWindowsError(error);
        return;
    }
    do {
        if (!IsDotOrDotDot(found.cFileName)) {
            listing.Entries.push_back({windows::Utf8FromWide(found.cFileName), KindOfFound(found)});
        }
    } while (FindNextFileW(search.Get(), &found));
    const DWORD error = GetLastError();
    if (error != ERROR_NO_MORE_FILES) listing.ReadError = windows::ErrnoFromWindowsError(error);
}

}  // namespace

TFolderListing ListFolder(const std::string& path) {
    TFolderListing listing;
    const std::optional<std::wstring> folder = ListingPath(path);
    if (!folder) {
        listing.OpenError = EILSEQ;
        return listing;
    }
    windows::THandle handle(OpenForAttributes(*folder));
    BY_HANDLE_FILE_INFORMATION info;
    const std::optional<TEntryKind> kind =
        handle.Valid() ? KindOfHandle(handle.Get(), info) : std::nullopt;
    if (!kind) {
        const DWORD error = GetLastError();
        listing.OpenError = windows::ErrnoFromWindowsError(error);
        // "Not found" may more precisely be a name too long or a file where a folder should be.
        const int precise = windows::PathErrno(error, *folder);
        if (precise == ENOTDIR || precise == ENAMETOOLONG) listing.OpenError = precise;
        return listing;
    }
    if (*kind != TEntryKind::Folder) {
        listing.OpenError = ENOTDIR;
        return listing;
    }
    ReadNames(*folder, listing);
    if (listing.OpenError == 0) listing.Identity = IdentityOf(handle.Get(), info);
    return listing;
}

std::optional<TEntryKind> KindFollowingLinks(const std::string& path) {
    const std::optional<std::wstring> systemPath = ListingPath(path);
    if (!systemPath) return std::nullopt;
    windows::THandle handle(OpenForAttributes(*systemPath));
    BY_HANDLE_FILE_INFORMATION info;
    return handle.Valid() ? KindOfHandle(handle.Get(), info) : std::nullopt;
}
