/*
 * Checks the path functions as plain text conversions, from tables of input and expected output,
 * without creating any files. Host paths lose their drive letter and turn backslashes into
 * slashes, native absolute paths come back on drive Z, and splitting cuts a host path into four
 * parts.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

namespace {

TEST(PathsTest, HostPathsMapToNativePaths) {
    struct Case {
        const char *label;
        const char *host;
        const char *native;
    };
    // For example, E:\a/b\c loses E: and has its backslashes turned, giving /a/b/c. A drive always
    // leads to the root, so C:rel becomes /rel and not rel, while a path without a drive stays
    // relative. In 1:\x the digit is no drive letter, so 1: is kept as part of the name.
    const Case cases[] = {
        {"drive and folders", "C:\\a\\b", "/a/b"},
        {"any drive letter is the root", "q:\\x.zrob", "/x.zrob"},
        {"drive alone", "C:", "/"},
        {"drive and relative name", "C:rel", "/rel"},
        {"forward slashes kept", "D:/data/out", "/data/out"},
        {"mixed separators", "E:\\a/b\\c", "/a/b/c"},
        {"no drive stays relative", "Images\\sky.tga", "Images/sky.tga"},
        {"leading separator without drive", "\\root\\f", "/root/f"},
        {"colon not after a letter", "1:\\x", "1:/x"},
        {"empty", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(platform::toNativePath(c.host), c.native);
    }
}

TEST(PathsTest, NativeAbsolutePathsAreReportedOnDriveZ) {
    EXPECT_EQ(platform::toHostPath("/data/out"), "Z:\\data\\out");
    EXPECT_EQ(platform::toHostPath("/"), "Z:\\");
    // The round trip holds only from the native side: C:\a\b becomes /a/b, which would be reported
    // as Z:\a\b.
    EXPECT_EQ(platform::toNativePath(platform::toHostPath("/data/out")), "/data/out");
}

TEST(PathsTest, SplitsLikeTheHostPlatform) {
    struct Case {
        const char *label;
        const char *path;
        platform::PathParts parts;
    };
    // In each row the four parts joined in order give the path back, separators included. The
    // extension starts at the last dot after the last separator, so archive.tar.gz splits into
    // archive.tar and .gz, while a.b\name has none. The dot belongs to the extension, even when
    // nothing precedes or follows it.
    const Case cases[] = {
        {"full path", "C:\\scenes\\shot.zsc", {"C:", "\\scenes\\", "shot", ".zsc"}},
        {"ends in a separator", "C:\\scenes\\", {"C:", "\\scenes\\", "", ""}},
        {"name starting with a dot", "D:\\cfg\\.cfg", {"D:", "\\cfg\\", "", ".cfg"}},
        {"several dots", "archive.tar.gz", {"", "", "archive.tar", ".gz"}},
        {"dot in folder only", "a.b\\name", {"", "a.b\\", "name", ""}},
        {"drive with no folder", "C:file.txt", {"C:", "", "file", ".txt"}},
        {"two leading backslashes",
         "\\\\server\\share\\x.tga",
         {"", "\\\\server\\share\\", "x", ".tga"}},
        {"no extension", "Objects/ball", {"", "Objects/", "ball", ""}},
        {"last separator is a slash", "C:\\a\\b/c.zrob", {"C:", "\\a\\b/", "c", ".zrob"}},
        {"trailing dot", "name.", {"", "", "name", "."}},
        {"empty", "", {"", "", "", ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const platform::PathParts parts = platform::splitPath(c.path);
        EXPECT_EQ(parts.drive, c.parts.drive);
        EXPECT_EQ(parts.directory, c.parts.directory);
        EXPECT_EQ(parts.name, c.parts.name);
        EXPECT_EQ(parts.extension, c.parts.extension);
        // fileNameOf has to agree with the split, so a path that ends in a separator has an empty
        // file name.
        EXPECT_EQ(platform::fileNameOf(c.path), c.parts.name + c.parts.extension);
    }
}

} // namespace
