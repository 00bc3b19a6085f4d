// The folder walk's view of the system (platform/FolderWalk.h) on this system: what files and
// folders are listed as, what a path leads to, which folders are the same, and the errors of
// folders that cannot be listed. Runs on every system; links, FIFOs, sockets, names in no UTF-8
// and folders without permission are in folder_walk_posix_test.cpp, and long Windows paths in
// folder_walk_windows_test.cpp, each part of the same test program on its system.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>

#include "platform/FolderWalk.h"
#include "tests/FolderWalkTestSupport.h"

namespace {

TEST_F(FolderWalkTest, ListsEveryNameWithItsKind) {
    const TFolderListing listing = ListFolder("d");
    EXPECT_EQ(listing.OpenError, 0);
    EXPECT_EQ(listing.ReadError, 0);
    const std::map<std::string, TEntryKind> expected = {
        {"file", TEntryKind::File},
        {"\xE4\xBC\x9A\xE8\xAD\xB0", TEntryKind::File},  // 会議, as UTF-8 on every system
        {"sub", TEntryKind::Folder},
    };
    EXPECT_EQ(KindsOf(listing), expected);
    EXPECT_EQ(listing.Entries.size(), expected.size());  // no name twice, no "." or ".."
}

TEST_F(FolderWalkTest, KindOfWhatAPathLeadsTo) {
    struct Case {
        const char* Path;
        std::optional<TEntryKind> Kind;
    };
    const Case cases[] = {
        {"d/file", TEntryKind::File},  {"d/\xE4\xBC\x9A\xE8\xAD\xB0", TEntryKind::File},
        {"d/sub", TEntryKind::Folder}, {"d/sub/", TEntryKind::Folder},
        {"d/missing", std::nullopt},   {"d/file/x", std::nullopt},
        {".", TEntryKind::Folder},
    };
    for (const Case& c : cases) EXPECT_EQ(KindFollowingLinks(c.Path), c.Kind) << c.Path;
}

TEST_F(FolderWalkTest, AFolderIsTheSameByAnyPathAndOnlyThen) {
    const TFileIdentity sub = ListFolder("d/sub").Identity;
    EXPECT_EQ(ListFolder("d/sub/").Identity, sub);
    EXPECT_EQ(ListFolder("d/sub/../sub").Identity, sub);
    EXPECT_NE(ListFolder("d").Identity, sub);
    EXPECT_NE(ListFolder(".").Identity, sub);
}

TEST_F(FolderWalkTest, FoldersThatCannotBeListed) {
    struct Case {
        const char* Path;
        int Error;
    };
    const Case cases[] = {
        {"d/missing", ENOENT},
        {"d/file", ENOTDIR},
        {"d/file/x", ENOTDIR},
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        const TFolderListing listing = ListFolder(c.Path);
        EXPECT_EQ(listing.OpenError, c.Error) << c.Path;
        EXPECT_TRUE(listing.Entries.empty()) << c.Path;
    }
}

}  // namespace
