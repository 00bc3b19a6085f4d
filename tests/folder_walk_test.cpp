// The folder walk's view of the system (platform/FolderWalk.h) on this system: what each kind of
// name is listed as, where links lead, which folders are the same, and the errors of folders
// that cannot be listed.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>

#include "platform/FolderWalk.h"
#include "tests/TestSupport.h"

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

class FolderWalkTest : public TempDirTest {
  protected:
    void SetUp() override {
        TempDirTest::SetUp();
        fs::create_directories("d/sub");
        WriteBytes("d/file", "x");
        WriteBytes("d/\xE4\xBC\x9A\xE8\xAD\xB0", "x");  // 会議 in UTF-8
        WriteBytes("d/\x89\xEF", "x");                  // 会 in CP932: not UTF-8, still a name
        fs::create_symlink("file", "d/to-file");
        fs::create_directory_symlink("sub", "d/to-sub");
        fs::create_symlink("nowhere", "d/dangling");
        fs::create_symlink("self", "d/self");
        mkfifo("d/fifo", 0600);
        MakeSocketFile("d/socket");
    }
};

TEST_F(FolderWalkTest, ListsEveryNameWithItsKindLinksNotFollowed) {
    const TFolderListing listing = ListFolder("d");
    EXPECT_EQ(listing.OpenError, 0);
    EXPECT_EQ(listing.ReadError, 0);
    std::map<std::string, TEntryKind> kinds;
    for (const TFolderEntry& entry : listing.Entries) kinds[entry.Name] = entry.Kind;
    const std::map<std::string, TEntryKind> expected = {
        {"file", TEntryKind::File},     {"\xE4\xBC\x9A\xE8\xAD\xB0", TEntryKind::File},
        {"\x89\xEF", TEntryKind::File}, {"sub", TEntryKind::Folder},
        {"to-file", TEntryKind::Link},  {"to-sub", TEntryKind::Link},
        {"dangling", TEntryKind::Link}, {"self", TEntryKind::Link},
        {"fifo", TEntryKind::Other},    {"socket", TEntryKind::Other},
    };
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(listing.Entries.size(), expected.size());  // no name twice, no "." or ".."
}

TEST_F(FolderWalkTest, KindFollowingLinks) {
    struct Case {
        const char* Path;
        std::optional<TEntryKind> Kind;
    };
    const Case cases[] = {
        {"d/file", TEntryKind::File},      {"d/sub", TEntryKind::Folder},
        {"d/to-file", TEntryKind::File},   {"d/to-sub", TEntryKind::Folder},
        {"d/to-sub/", TEntryKind::Folder}, {"d/fifo", TEntryKind::Other},
        {"d/socket", TEntryKind::Other},   {"d/dangling", std::nullopt},
        {"d/self", std::nullopt},          {"d/missing", std::nullopt},
        {"d/file/x", std::nullopt},        {".", TEntryKind::Folder},
    };
    for (const Case& c : cases) EXPECT_EQ(KindFollowingLinks(c.Path), c.Kind) << c.Path;
}

TEST_F(FolderWalkTest, AFolderIsTheSameThroughALinkAndOnlyThen) {
    const TFileIdentity sub = ListFolder("d/sub").Identity;
    EXPECT_EQ(ListFolder("d/to-sub").Identity, sub);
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
        {"d/missing", ENOENT}, {"d/file", ENOTDIR},   {"d/dangling", ENOENT},
        {"d/self", ELOOP},     {"d/file/x", ENOTDIR}, {"", ENOENT},
    };
    for (const Case& c : cases) {
        const TFolderListing listing = ListFolder(c.Path);
        EXPECT_EQ(listing.OpenError, c.Error) << c.Path;
        EXPECT_TRUE(listing.Entries.empty()) << c.Path;
    }
}

TEST_F(FolderWalkTest, AFolderWithoutReadPermission) {
    if (geteuid() == 0) GTEST_SKIP() << "the superuser reads every folder";
    fs::permissions("d/sub", fs::perms::owner_exec);
    EXPECT_EQ(ListFolder("d/sub").OpenError, EACCES);
    EXPECT_EQ(KindFollowingLinks("d/sub"), TEntryKind::Folder);  // what it is, all the same
}

}  // namespace
