/*
 * Checks two questions asked of real files and links: whether two paths reach the same file, and
 * which names a folder holds. Identities follow links and ignore both the spelling of the path and
 * the file's contents, while a folder listing reports the names themselves, even those of links
 * that lead nowhere.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

class FileIdentityTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};

TEST_F(FileIdentityTest, OneFileWhateverPathReachesIt) {
    folder.write("a/file.tga", "one");
    // The same bytes as file.tga, so an identity taken from the contents would wrongly match.
    folder.write("a/other.tga", "one");
    std::filesystem::create_hard_link(folder.native("a/file.tga"), folder.native("hard.tga"));
    std::filesystem::create_symlink(folder.native("a/file.tga"), folder.native("soft.tga"));
    std::filesystem::create_directory_symlink(folder.native("a"), folder.native("folder"));
    const std::optional<platform::FileIdentity> file =
        platform::fileIdentity(folder.host("a\\file.tga"));
    // Stops here on failure, since the loop below dereferences file in each row.
    ASSERT_TRUE(file);

    struct Case {
        const char *label;
        std::string path;
        bool same;
    };
    const Case cases[] = {
        {"a hard link", "hard.tga", true},
        {"a symlink", "soft.tga", true},
        {"through a symlinked folder", "folder\\file.tga", true},
        {"up and down again", "a\\..\\a/file.tga", true},
        {"another file of the same bytes", "a\\other.tga", false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        const auto identity = platform::fileIdentity(folder.host(row.path));
        ASSERT_TRUE(identity);
        EXPECT_EQ(*identity == *file, row.same);
    }
}

TEST_F(FileIdentityTest, NoFileNoIdentity) {
    // The link itself exists but its target is never made; having no identity shows that the link
    // is followed, not examined itself.
    std::filesystem::create_symlink(folder.native("gone.tga"), folder.native("dangling.tga"));
    EXPECT_FALSE(platform::fileIdentity(folder.host("missing.tga")));
    EXPECT_FALSE(platform::fileIdentity(folder.host("dangling.tga")));
}

TEST_F(FileIdentityTest, AFolderListsEveryNameItHolds) {
    folder.write("a/file.tga", "one");
    std::filesystem::create_directories(folder.native("a/sub"));
    std::filesystem::create_symlink(folder.native("gone.tga"), folder.native("a/dangling.tga"));
    std::filesystem::create_directory_symlink(folder.native("a"), folder.native("linked"));
    // In name order, because the comparison below is sensitive to order. The entries "." and ".."
    // are not among the names.
    const std::vector<std::string> inA = {"dangling.tga", "file.tga", "sub"};
    const struct {
        const char *label;
        std::string path;
        std::vector<std::string> names;
    } cases[] = {
        {"files, folders and dangling links alike", "a", inA},
        {"through a symlinked folder", "linked", inA},
        {"an empty folder", "a\\sub", {}},
        {"no such folder", "missing", {}},
        {"a file where the folder would be", "a\\file.tga", {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        // An empty list means a listing with no names, which differs from std::nullopt, the result
        // for a folder that cannot be listed. A missing folder and a file in its place both count
        // as empty.
        EXPECT_EQ(platform::folderEntryNames(folder.host(row.path)), row.names);
    }
}

} // namespace
