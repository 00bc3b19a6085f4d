// What a walk through a folder tree (sjgrep -r / -R, cli/FileWalker.h) asks of the system: the
// names in one folder and what each is, what a path leads to once links are followed, and which
// folder is which, so that a walk that comes back to a folder through a link can tell.
//
// Links: on POSIX systems a symbolic link. On Windows a symbolic link or a junction (a mount
// point): the reparse points that stand for another name. Other reparse points (files kept in the
// cloud, deduplicated or compressed files) are the files and folders they show; the reparse points
// of sockets, FIFOs and devices made by the Linux subsystem are "other".
//
// Names and paths are bytes. On POSIX systems they go to the system and come back as they are; on
// Windows they are UTF-8, turned into the system's UTF-16 and back (a name with a lone surrogate,
// which UTF-8 cannot hold, comes back with U+FFFD in its place). Paths may use "/" as separator
// on both; absolute Windows paths are not limited to MAX_PATH characters. Errors are errno values
// (ENOENT, EACCES, ENOTDIR, ...), the Windows errors turned into the nearest of them.
// Implementations: platform/posix/FolderWalk.cpp and platform/windows/FolderWalk.cpp; tested in
// tests/folder_walk_test.cpp (and through the walker in tests/file_walker_test.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a name in a folder is, as the system lists it.
enum class TEntryKind {
    File,    // a regular file
    Folder,  // a folder (directory)
    Link,    // a link (see above), not followed
    Other,   // a FIFO, a socket or a device: reading one may wait for ever
};

// Tells a file from every other file present on the machine: the device and the inode number on
// POSIX systems; the volume's serial number and the file's 128-bit (or 64-bit) id on Windows.
struct TFileIdentity {
    uint64_t Volume = 0;
    uint64_t IdHigh = 0;
    uint64_t IdLow = 0;
    bool operator==(const TFileIdentity&) const = default;
};

struct TFolderEntry {
    std::string Name;
    // When the system cannot say what a name is (it went away while the folder was read), File:
    // its search then reports why it cannot be read.
    TEntryKind Kind;
};

struct TFolderListing {
    // errno value when the folder cannot be opened (missing, no permission, not a folder); the
    // other members are then empty.
    int OpenError = 0;
    // The folder itself, taken from the folder opened (so from a link's target).
    TFileIdentity Identity;
    // Every name but "." and "..", in the order the system gives them.
    std::vector<TFolderEntry> Entries;
    // errno value when the listing broke off; Entries holds the names read before.
    int ReadError = 0;
};

// The names in the folder at the path (links in the path, the last one included, are followed).
TFolderListing ListFolder(const std::string& path);

// What the path leads to with links followed: File, Folder or Other, never Link; nullopt when it
// leads nowhere (a missing name, a link to nothing or to itself, a path that cannot be searched).
std::optional<TEntryKind> KindFollowingLinks(const std::string& path);
