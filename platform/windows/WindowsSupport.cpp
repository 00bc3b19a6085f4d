// UTF-16 conversions, system paths and errno values for the Windows implementations (see
// WindowsSupport.h).
#include "platform/windows/WindowsSupport.h"

#include <cerrno>
#include <vector>

namespace windows {

// Two calls to the system: the first, with no buffer, returns how many UTF-16 units the text
// needs, and the second fills a string of exactly that size. Empty input returns at once because
// the system call does not accept a zero length.
std::wstring WideFromUtf8(std::string_view utf8) {
    if (utf8.empty()) return {};
    int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        length);
    return wide;
}

// Works the same way in the other direction: the first call measures the UTF-8 bytes, the second
// writes them, and empty input returns at once.
std::string Utf8FromWide(std::wstring_view wide) {
    if (wide.empty()) return {};
    int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                     nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), length,
                        nullptr, nullptr);
    return utf8;
}

namespace {

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The full form of a path (GetFullPathNameW resolves "." and ".." and the current folder).
std::wstring FullPath(const std::wstring& path) {
    // The first call returns the buffer size, counting the terminating null. The second call
    // returns the length without it.
    DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) return path;
    std::vector<wchar_t> buffer(length + 1);
    length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    // If the answer no longer fits in the buffer, for instance because the current folder changed
    // between the two calls, the path is used as it was given.
    if (length == 0 || length >= buffer.size()) return path;
    return std::wstring(buffer.data(), length);
}

}  // namespace

// For example, "C:/data/x" becomes "\\?\C:\data\x", and "\\srv\sh/f" becomes "\\?\UNC\srv\sh\f". A
// relative "a/b" stays "a\b".
std::wstring SystemPath(const std::string& utf8Path) {
    std::wstring path = WideFromUtf8(utf8Path);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    // A path that already has the prefix is passed on unchanged, because the system does not
    // resolve it a second time.
    if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) return path;
    // A short relative path stays as it is, against the current folder; an absolute one, or a
    // long one, is made full and prefixed.
    const bool absolute = (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') ||
                          StartsWith(path, L"\\\\");
    // A relative path below MAX_PATH - 12 (248 characters) is resolved by the system against the
    // current folder.
    if (!absolute && path.size() < MAX_PATH - 12) return path;
    std::wstring full = FullPath(path);
    // A share's full path starts with two backslashes, and these are replaced by the UNC form of
    // the prefix.
    if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'\\' || c == L'/';
}

// Where the components below the root start: after "\\?\" (and "UNC\"), a drive ("C:\") or a
// share ("\\server\share\").
size_t RootLength(std::wstring_view path) {
    // Traced: "C:\a" gives 2, "\\?\C:\a" gives 6, "\\srv\sh\f" gives 8 (just after "sh\"), and
    // "\\?\UNC\srv\sh\f" gives 15. A plain relative path gives 0.
    size_t at = 0;
    if (StartsWith(path, L"\\\\?\\") || StartsWith(path, L"\\\\.\\")) {
        at = 4;
        if (StartsWith(path.substr(at), L"UNC\\")) at += 4;
    }
    if (path.size() >= at + 2 && path[at + 1] == L':') return at + 2;
    if (at == 0 && path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) at = 2;
    // At == 2 means a share without a prefix. The second test catches a share with the prefix,
    // where at is 8 at this point.
    if (at == 2 || StartsWith(path.substr(0, 8), L"\\\\?\\UNC\\")) {
        // The server and the share are names of the network, not of folders.
        for (int part = 0; part < 2 && at < path.size(); ++part) {
            while (at < path.size() && !IsSeparator(path[at])) ++at;
            if (at < path.size()) ++at;
        }
    }
    return at;
}

// For example, "con.txt" gives the stem "con", which is CON. "Com3 .log" gives the stem "COM3"
// once its blanks are trimmed. "COM0" is not a device name because only the digits 1 to 9 count.
// Only ASCII letters are upper-cased.
bool IsDeviceName(std::wstring_view name) {
    // The device names count with any extension: "con.txt" is the console too.
    std::wstring_view stem = name.substr(0, name.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.remove_suffix(1);
    std::wstring upper(stem);
    for (wchar_t& c : upper)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    if (upper == L"CON" || upper == L"PRN" || upper == L"AUX" || upper == L"NUL") return true;
    return upper.size() == 4 && (StartsWith(upper, L"COM") || StartsWith(upper, L"LPT")) &&
           upper[3] >= L'1' && upper[3] <= L'9';
}

// Callers pass only nonempty names, since name.back() needs a character. "." and ".." are treated
// as moves within the path, not as names.
bool IsForbiddenName(std::wstring_view name) {
    if (name == L"." || name == L"..") return false;
    for (wchar_t c : name)
        if (c < 32 || std::wstring_view(L"<>:\"|?*").find(c) != std::wstring_view::npos)
            return true;
    return name.back() == L'.' || name.back() == L' ' || IsDeviceName(name);
}

}  // namespace

// Empty components, such as those between doubled separators, are skipped by the end > at test.
// For example, "C:\a\con.txt\b" stops at "con.txt".
DWORD ForbiddenNameIn(std::wstring_view fullPath) {
    size_t at = RootLength(fullPath);
    while (at < fullPath.size()) {
        size_t end = at;
        while (end < fullPath.size() && !IsSeparator(fullPath[end])) ++end;
        if (end > at && IsForbiddenName(fullPath.substr(at, end - at))) return ERROR_INVALID_NAME;
        at = end + 1;
    }
    return 0;
}

// Only a not-found, invalid-name or ERROR_DIRECTORY error is looked into further; any other error
// is returned as its plain mapping. Components are checked from the root outward, and within one
// component the length test comes before the folder test.
int PathErrno(DWORD error, std::wstring_view systemPath) {
    const int plain = ErrnoFromWindowsError(error);
    if (plain != ENOENT && error != ERROR_INVALID_NAME && error != ERROR_DIRECTORY) return plain;
    constexpr size_t LongestName = 255;
    size_t at = RootLength(systemPath);
    while (at < systemPath.size()) {
        size_t end = at;
        while (end < systemPath.size() && !IsSeparator(systemPath[end])) ++end;
        if (end - at > LongestName) return ENAMETOOLONG;
        // For example, with "C:\d\file\x", where file is a file, the prefix "C:\d\file" exists
        // without the directory attribute, so the result is ENOTDIR.
        if (end < systemPath.size()) {  // a folder on the way: is it one?
            DWORD attributes = GetFileAttributesW(std::wstring(systemPath.substr(0, end)).c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
                return ENOTDIR;
        }
        at = end + 1;
    }
    return plain;
}

// The UNC form must be tested first, because it also starts with "\\?\". Otherwise
// "\\?\UNC\srv\sh" would come out as "UNC\srv\sh" instead of "\\srv\sh".
std::string PathForPeople(std::wstring_view systemPath) {
    if (StartsWith(systemPath, L"\\\\?\\UNC\\"))
        return Utf8FromWide(L"\\\\" + std::wstring(systemPath.substr(8)));
    if (StartsWith(systemPath, L"\\\\?\\")) return Utf8FromWide(systemPath.substr(4));
    return Utf8FromWide(systemPath);
}

// An error without a case of its own, such as ERROR_INVALID_NAME, becomes WindowsErrorBase plus
// its number. This keeps it clear of the errno values, and SystemErrorUtf8 subtracts the base
// again to find the text.
int ErrnoFromWindowsError(DWORD error) {
    switch (error) {
        case ERROR_SUCCESS:
            return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_BAD_PATHNAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_NETWORK_ACCESS_DENIED:
        case ERROR_CANT_ACCESS_FILE:
        case ERROR_PRIVILEGE_NOT_HELD:
        case ERROR_CANNOT_MAKE:
            return EACCES;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE:
            return EBUSY;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case 1295:  // ERROR_DISK_QUOTA_EXCEEDED, which MinGW does not name
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW:
            return ENAMETOOLONG;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return EPIPE;
        case ERROR_CANT_RESOLVE_FILENAME:  // too many links, or a loop of them
            return ELOOP;
        case ERROR_NO_UNICODE_TRANSLATION:
            return EILSEQ;
        case ERROR_DIR_NOT_EMPTY:
            return ENOTEMPTY;
        case ERROR_NOT_SAME_DEVICE:
            return EXDEV;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_IO_DEVICE:
            return EIO;
        default:
            return WindowsErrorBase + static_cast<int>(error);
    }
}

}  // namespace windows
