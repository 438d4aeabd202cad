/*
 * Exercises making folders one level or several at a time, removing files and probing them for
 * reading, and reserving files under unique names. Calls go in as host paths, and their effects
 * are mostly checked on the native side of the same temporary folder. The reservation test claims
 * and fills many files first and reads them back only afterwards, so a name handed out twice would
 * show.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

class FoldersTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};

TEST_F(FoldersTest, MakeDirectoryIsSingleLevel) {
    // The parent a is missing, so the call must fail and must not create a on the way.
    EXPECT_FALSE(platform::makeDirectory(folder.host("a\\b")));
    EXPECT_FALSE(std::filesystem::exists(folder.native("a")));

    EXPECT_TRUE(platform::makeDirectory(folder.host("a")));
    // A folder that already exists counts as success, so callers may repeat the call.
    EXPECT_TRUE(platform::makeDirectory(folder.host("a")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.native("a")));
}

TEST_F(FoldersTest, MakeDirectoryRefusesAFileInTheWay) {
    // Success for an existing name holds only for folders: a file there fails the call, and so
    // does a path that would need that file as a parent.
    folder.write("taken", "x");
    EXPECT_FALSE(platform::makeDirectory(folder.host("taken")));
    EXPECT_FALSE(platform::makeDirectories(folder.host("taken\\below")));
}

TEST_F(FoldersTest, MakeDirectoriesCreatesMissingParents) {
    // Mixed separators and a trailing one are accepted. The next call finds a, b and c in place
    // and has only d to add.
    EXPECT_TRUE(platform::makeDirectories(folder.host("a\\b/c\\")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.native("a/b/c")));
    EXPECT_TRUE(platform::makeDirectories(folder.host("a\\b\\c\\d")));
    EXPECT_TRUE(std::filesystem::is_directory(folder.native("a/b/c/d")));
}

TEST_F(FoldersTest, RemoveFileAndCanOpenForReading) {
    folder.write("f.txt", "x");
    EXPECT_TRUE(platform::canOpenForReading(folder.host("f.txt")));
    // The folder exists, but a folder does not count as a file that can be read.
    EXPECT_FALSE(platform::canOpenForReading(platform::toHostPath(folder.native().string())));
    EXPECT_TRUE(platform::removeFile(folder.host("f.txt")));
    EXPECT_FALSE(platform::canOpenForReading(folder.host("f.txt")));
    // Removing a file that is already gone reports failure.
    EXPECT_FALSE(platform::removeFile(folder.host("f.txt")));
}

TEST_F(FoldersTest, ReservedFilesAreNewEmptyFilesThatNeverReuseAName) {
    const std::string hostFolder = folder.host();
    // Maps each reserved path to the text written there; emplace reports false if a path comes up
    // a second time.
    std::map<std::string, std::string> contents;
    for (int i = 0; i < 50; ++i) {
        const std::optional<std::string> reserved = platform::reserveUniqueFile(hostFolder, "zr_");
        ASSERT_TRUE(reserved.has_value());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(reserved->rfind(hostFolder + "\\", 0), 0u) << *reserved;
        // The second argument of the reservation ends the name rather than starting it; 3 is the
        // length of "zr_".
        EXPECT_EQ(reserved->substr(reserved->size() - 3), "zr_");
        EXPECT_EQ(std::filesystem::file_size(platform::toNativePath(*reserved)), 0u);
        // Filled at once, so a later reservation that reused the name would empty it.
        platform::TextWriter writer;
        ASSERT_TRUE(writer.open(*reserved));
        ASSERT_TRUE(writer.write(std::to_string(i)));
        ASSERT_TRUE(writer.close());
        EXPECT_TRUE(contents.emplace(*reserved, std::to_string(i)).second) << *reserved;
    }
    for (const auto &[path, content] : contents) {
        SCOPED_TRACE(path);
        // folder.read takes a name relative to the folder, so the host path is made native and cut
        // down to its file name.
        EXPECT_EQ(
            folder.read(std::filesystem::path(platform::toNativePath(path)).filename().string()),
            content);
    }
    // A folder written with a trailing separator is not given a second one.
    const std::optional<std::string> reserved =
        platform::reserveUniqueFile(hostFolder + "\\", ".tmp");
    ASSERT_TRUE(reserved.has_value());
    EXPECT_EQ(reserved->find("\\\\"), std::string::npos) << *reserved;
}

TEST_F(FoldersTest, ReservingInAMissingFolderFails) {
    // The folder is not created on demand; the reservation comes back empty.
    EXPECT_FALSE(platform::reserveUniqueFile(folder.host("missing"), "zr_").has_value());
}

} // namespace
