#include <map>
#include <optional>
#include <string>

#include "temp_folder.h"

namespace {

using FoldersTest = TempFolder;

TEST_F(FoldersTest, MakeDirectoryIsSingleLevel) {
    EXPECT_FALSE(platform::makeDirectory(hostPath("a\\b")));
    EXPECT_FALSE(std::filesystem::exists(nativePath("a")));

    EXPECT_TRUE(platform::makeDirectory(hostPath("a")));
    EXPECT_TRUE(platform::makeDirectory(hostPath("a")));
    EXPECT_TRUE(std::filesystem::is_directory(nativePath("a")));
}

TEST_F(FoldersTest, MakeDirectoryRefusesAFileInTheWay) {
    writeBytes("taken", "x");
    EXPECT_FALSE(platform::makeDirectory(hostPath("taken")));
    EXPECT_FALSE(platform::makeDirectories(hostPath("taken\\below")));
}

TEST_F(FoldersTest, MakeDirectoriesCreatesMissingParents) {
    EXPECT_TRUE(platform::makeDirectories(hostPath("a\\b/c\\")));
    EXPECT_TRUE(std::filesystem::is_directory(nativePath("a/b/c")));
    EXPECT_TRUE(platform::makeDirectories(hostPath("a\\b\\c\\d")));
    EXPECT_TRUE(std::filesystem::is_directory(nativePath("a/b/c/d")));
}

TEST_F(FoldersTest, RemoveFileAndCanOpenForReading) {
    writeBytes("f.txt", "x");
    EXPECT_TRUE(platform::canOpenForReading(hostPath("f.txt")));
    EXPECT_FALSE(platform::canOpenForReading(platform::toHostPath(native_.string())));
    EXPECT_TRUE(platform::removeFile(hostPath("f.txt")));
    EXPECT_FALSE(platform::canOpenForReading(hostPath("f.txt")));
    EXPECT_FALSE(platform::removeFile(hostPath("f.txt")));
}

TEST_F(FoldersTest, ReservedFilesAreNewEmptyFilesThatNeverReuseAName) {
    const std::string folder = platform::toHostPath(native_.string());
    std::map<std::string, std::string> contents;
    for (int i = 0; i < 50; ++i) {
        const std::optional<std::string> reserved = platform::reserveUniqueFile(folder, "zr_");
        ASSERT_TRUE(reserved.has_value());
        EXPECT_EQ(reserved->rfind(folder + "\\", 0), 0u) << *reserved;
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
        EXPECT_EQ(
            readBytes(std::filesystem::path(platform::toNativePath(path)).filename().string()),
            content);
    }
    // A folder written with a trailing separator is not given a second one.
    const std::optional<std::string> reserved = platform::reserveUniqueFile(folder + "\\", ".tmp");
    ASSERT_TRUE(reserved.has_value());
    EXPECT_EQ(reserved->find("\\\\"), std::string::npos) << *reserved;
}

TEST_F(FoldersTest, ReservingInAMissingFolderFails) {
    EXPECT_FALSE(platform::reserveUniqueFile(hostPath("missing"), "zr_").has_value());
}

} // namespace
