// The folder walk on Windows paths: absolute paths far longer than MAX_PATH (260 characters),
// with "/" or "\" as separator and a Japanese name on the way, are listed and followed like short
// ones (the walk gives them the "\\?\" prefix itself). Part of folder_walk_test in the Windows
// build (tests/WindowsTests.cmake), run under Wine.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "platform/Files.h"
#include "platform/FolderWalk.h"
#include "tests/FolderWalkTestSupport.h"
#include "tests/WindowsTestSupport.h"

namespace {

TEST_F(FolderWalkTest, AbsolutePathsLongerThanMaxPath) {
    // Made through the platform's own folder making, which takes long paths too.
    LongTreeRemoval removal(JoinPath(GetCurrentDir(), "abcdefghij"));
    std::string path = GetCurrentDir();
    for (int i = 0; i < 25; ++i) {
        path = JoinPath(path, i == 12 ? "\xE4\xBC\x9A\xE8\xAD\xB0" : "abcdefghij");  // 会議
        ASSERT_TRUE(CreateDir(path)) << path.size();
    }
    ASSERT_GT(path.size(), 300u);
    WriteNewFile(JoinPath(path, "file"), "x");
    ASSERT_TRUE(CreateDir(JoinPath(path, "sub")));

    std::string slashed = path;
    for (char& c : slashed)
        if (c == '\\') c = '/';
    for (const std::string& way : {path, slashed}) {
        const TFolderListing listing = ListFolder(way);
        EXPECT_EQ(listing.OpenError, 0) << way;
        EXPECT_EQ(KindsOf(listing), (std::map<std::string, TEntryKind>{
                                        {"file", TEntryKind::File}, {"sub", TEntryKind::Folder}}))
            << way;
        EXPECT_EQ(KindFollowingLinks(way + "/file"), TEntryKind::File) << way;
        EXPECT_EQ(ListFolder(way + "/sub/..").Identity, listing.Identity) << way;
    }
}

}  // namespace
