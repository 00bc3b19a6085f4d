// The folder walk on what only POSIX systems hold: symbolic links (to files, folders, nowhere,
// themselves), a FIFO, a socket, a name that is not UTF-8, and a folder that may not be read.
// Part of folder_walk_test on Linux (tests/CMakeLists.txt).
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

#include "platform/FolderWalk.h"
#include "tests/FolderWalkTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A socket file in the folder, made by binding a Unix socket to the name.
void MakeSocketFile(const std::string& name) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

// The folder of the fixture with every kind of name POSIX has besides.
class FolderWalkPosixTest : public FolderWalkTest {
  protected:
    void SetUp() override {
        FolderWalkTest::SetUp();
        WriteBytes("d/\x89\xEF", "x");  // 会 in CP932: not UTF-8, still a name
        fs::create_symlink("file", "d/to-file");
        fs::create_directory_symlink("sub", "d/to-sub");
        fs::create_symlink("nowhere", "d/dangling");
        fs::create_symlink("self", "d/self");
        mkfifo("d/fifo", 0600);
        MakeSocketFile("d/socket");
    }
};

TEST_F(FolderWalkPosixTest, ListsEveryNameWithItsKindLinksNotFollowed) {
    const TFolderListing listing = ListFolder("d");
    EXPECT_EQ(listing.OpenError, 0);
    EXPECT_EQ(listing.ReadError, 0);
    const std::map<std::string, TEntryKind> expected = {
        {"file", TEntryKind::File},     {"\xE4\xBC\x9A\xE8\xAD\xB0", TEntryKind::File},
        {"\x89\xEF", TEntryKind::File}, {"sub", TEntryKind::Folder},
        {"to-file", TEntryKind::Link},  {"to-sub", TEntryKind::Link},
        {"dangling", TEntryKind::Link}, {"self", TEntryKind::Link},
        {"fifo", TEntryKind::Other},    {"socket", TEntryKind::Other},
    };
    EXPECT_EQ(KindsOf(listing), expected);
    EXPECT_EQ(listing.Entries.size(), expected.size());  // no name twice, no "." or ".."
}

TEST_F(FolderWalkPosixTest, KindFollowingLinks) {
    struct Case {
        const char* Path;
        std::optional<TEntryKind> Kind;
    };
    const Case cases[] = {
        {"d/to-file", TEntryKind::File},   {"d/to-sub", TEntryKind::Folder},
        {"d/to-sub/", TEntryKind::Folder}, {"d/fifo", TEntryKind::Other},
        {"d/socket", TEntryKind::Other},   {"d/dangling", std::nullopt},
        {"d/self", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(KindFollowingLinks(c.Path), c.Kind) << c.Path;
}

TEST_F(FolderWalkPosixTest, AFolderIsTheSameThroughALink) {
    EXPECT_EQ(ListFolder("d/to-sub").Identity, ListFolder("d/sub").Identity);
}

TEST_F(FolderWalkPosixTest, LinksThatLeadNowhereCannotBeListed) {
    struct Case {
        const char* Path;
        int Error;
    };
    const Case cases[] = {{"d/dangling", ENOENT}, {"d/self", ELOOP}};
    for (const Case& c : cases) {
        const TFolderListing listing = ListFolder(c.Path);
        EXPECT_EQ(listing.OpenError, c.Error) << c.Path;
        EXPECT_TRUE(listing.Entries.empty()) << c.Path;
    }
}

TEST_F(FolderWalkPosixTest, AFolderWithoutReadPermission) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
    fs::permissions("d/sub", fs::perms::owner_exec);
    EXPECT_EQ(ListFolder("d/sub").OpenError, EACCES);
    EXPECT_EQ(KindFollowingLinks("d/sub"), TEntryKind::Folder);  // what it is, all the same
}

}  // namespace
