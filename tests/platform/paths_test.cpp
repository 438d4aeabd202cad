/*
 * Checks how paths are translated between the host form, with drive letters and backslashes, and
 * the native form, how they are split into parts, and whether a path stays inside a folder. The
 * translation and splitting tests work on strings alone, so their paths need not exist. The last
 * test needs real folders and links: each row clears the two folders, arranges its own layout,
 * arms a fault if it has one, and then asks leadsInside.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>

#include "platform/paths.h"
#include "platform/platform.h"
#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

// A single letter and colon at the start are dropped and backslashes become slashes. A path with a
// drive always ends up absolute, so "C:rel" gives "/rel", while "1:\x" has no drive letter and
// keeps its colon, giving "1:/x".
TEST(PathsTest, HostPathsMapToNativePaths) {
    struct Case {
        const char *label;
        const char *host;
        const char *native;
    };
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
    // The round trip holds because toNativePath drops whichever drive letter it finds, including
    // the Z: that toHostPath adds.
    EXPECT_EQ(platform::toNativePath(platform::toHostPath("/data/out")), "/data/out");
}

// In each row the four parts joined together give back the path. The directory keeps its
// separators, and the extension runs from the last dot of the name, dot included, so
// "archive.tar.gz" splits into "archive.tar" and ".gz", and ".cfg" is all extension with an empty
// name.
TEST(PathsTest, SplitsLikeTheHostPlatform) {
    struct Case {
        const char *label;
        const char *path;
        platform::PathParts parts;
    };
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
        // A path that ends in a separator therefore has an empty file name.
        EXPECT_EQ(platform::fileNameOf(c.path), c.parts.name + c.parts.extension);
    }
}

// The separator itself is cut off and nothing is added in its place. A file at the root, a bare
// name and "C:file.txt" all give an empty string, so a caller cannot tell the three apart, and the
// drive of the last is lost.
TEST(PathsTest, AHostPathIsInTheFolderBeforeItsLastSeparator) {
    const struct {
        const char *label;
        const char *path;
        const char *folder;
    } cases[] = {
        {"full path", "C:\\scenes\\shot.zsc", "C:\\scenes"},
        {"ends in a separator", "C:\\scenes\\", "C:\\scenes"},
        {"last separator is a slash", "C:\\a\\b/c.zrob", "C:\\a\\b"},
        {"at the root", "\\x.tga", ""},
        {"drive with no folder", "C:file.txt", ""},
        {"a name alone", "file.txt", ""},
        {"empty", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(platform::parentFolderOf(c.path), c.folder);
    }
}

// In native paths a backslash is an ordinary character, so "/data/a\b.tga" names the file
// "a\b.tga". Splitting it as a host path would give "b.tga".
TEST(PathsTest, ANativeNameFollowsTheLastSlashAndMayHoldABackslash) {
    const struct {
        const char *label;
        const char *path;
        const char *name;
    } cases[] = {
        {"absolute", "/data/out/a.tga", "a.tga"},
        {"a backslash in the name", "/data/a\\b.tga", "a\\b.tga"},
        {"ends in a slash", "/data/", ""},
        {"a name alone", "a.tga", "a.tga"},
        {"empty", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(platform::nativeFileNameOf(c.path), c.name);
    }
}

// Whether a write into a folder stays inside another, on real folders and links: the export
// asks it of every folder it writes into, the other being the export folder.
TEST(PathsTest, AFolderLeadsInsideAnotherOnlyWhereAWriteIntoItWouldLand) {
    namespace fs = std::filesystem;
    testsupport::TempFolder folder;
    // Both sit side by side in the temp folder, so "../outside" seen from out reaches the second
    // one.
    const fs::path out = folder.native("out");
    const fs::path outside = folder.native("outside");
    const struct {
        const char *label;
        std::function<void()> arrange;
        fs::path within;
        std::string path; // below within, as the export joins it
        // True also where a write would fail without landing elsewhere, as with a file in the way
        // or a name that is too long. False also where the destination cannot be established, as
        // with a loop, a link to nothing or a folder that cannot be examined.
        bool inside;
        std::optional<testsupport::SystemCallFault> fault;
    } rows[] = {
        {"a plain folder",
         [&] { fs::create_directories(out / "images"); },
         out,
         "/images",
         true,
         {}},
        {"folders not made yet",
         [&] { fs::create_directories(out); },
         out,
         "/images/proj",
         true,
         {}},
        {"a link to a folder inside",
         [&] {
             fs::create_directories(out / "pictures");
             // The link's target is still below out, so being a link is not in itself a reason to
             // refuse.
             fs::create_directory_symlink(out / "pictures", out / "images");
         },
         out,
         "/images",
         true,
         {}},
        {"a link to a folder outside",
         [&] {
             fs::create_directories(out);
             fs::create_directories(outside);
             fs::create_directory_symlink(outside, out / "images");
         },
         out,
         "/images",
         false,
         {}},
        {"below a link to a folder outside, not made yet",
         [&] {
             fs::create_directories(out);
             fs::create_directories(outside);
             // For "/images/proj" the last part does not exist, but the link before it does and
             // must still be resolved: a folder made there would land in outside.
             fs::create_directory_symlink(outside, out / "images");
         },
         out,
         "/images/proj",
         false,
         {}},
        {"a relative link climbing out",
         [&] {
             fs::create_directories(out);
             fs::create_directories(outside);
             // A relative target is resolved from the folder that holds the link, here out, so it
             // leads to the folder beside out.
             fs::create_directory_symlink("../outside", out / "images");
         },
         out,
         "/images",
         false,
         {}},
        {"a link that reaches nothing",
         [&] {
             fs::create_directories(out);
             // The target is never made, so there is no real folder to compare with out.
             fs::create_directory_symlink(folder.native("nowhere"), out / "images");
         },
         out,
         "/images",
         false,
         {}},
        {"a loop of links",
         [&] {
             fs::create_directories(out);
             // Each link names the other, so following them never ends; the target of the first
             // does not exist yet, which creating a symlink allows.
             fs::create_directory_symlink(out / "b", out / "a");
             fs::create_directory_symlink(out / "a", out / "b");
         },
         out,
         "/a",
         false,
         {}},
        {"a file where the folder goes",
         [&] { folder.write("out/logs", "in the way"); },
         out,
         "/logs",
         true,
         {}},
        {"\"..\" back to the folder itself",
         [&] { fs::create_directories(out / "images"); },
         out,
         "/images/..",
         true,
         {}},
        {"\"..\" out of it",
         [&] { fs::create_directories(out / "images"); },
         out,
         "/images/../..",
         false,
         {}},
        {"\"..\" out of a folder not made yet",
         [&] { fs::create_directories(out); },
         out,
         "/scenes/../../outside",
         false,
         {}},
        {"\"..\" through a link goes where the link leads",
         [&] {
             fs::create_directories(out / "deep");
             fs::create_directories(outside / "x");
             // Following the link first, ".." leads from outside/x to outside, and "x" back to
             // outside/x. Cancelling "images/.." as text would give out/x and the wrong answer,
             // true.
             fs::create_directory_symlink(outside / "x", out / "images");
         },
         out,
         "/images/../x",
         false,
         {}},
        {"within not made yet, a folder below it", [] {}, out, "/images", true, {}},
        {"within not made yet, a folder beside it",
         [&] { fs::create_directories(outside); },
         out,
         "/../outside",
         false,
         {}},
        {"within itself a link",
         [&] {
             fs::create_directories(outside / "images");
             // Here out itself is the link, so both paths pass through it and images is inside
             // once both are resolved. Comparing a resolved path with an unresolved one would fail
             // this row.
             fs::create_directory_symlink(outside, out);
         },
         out,
         "/images",
         true,
         {}},
        {"a name too long for the system, to be made",
         [&] { fs::create_directories(out / "images"); },
         out,
         "/images/" + std::string(300, 'a'),
         true,
         {}},
        {"a folder that cannot be looked into", [&] { fs::create_directories(out / "images"); },
         out, "/images", false, testsupport::failing(platform::SystemCall::Stat, 1, EACCES)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        // Removes a link without touching what it points to, so out is cleared properly even when
        // the row before made it a link. Leftovers would make the next arrange fail or change what
        // its row tests.
        fs::remove_all(out);
        fs::remove_all(outside);
        row.arrange();
        const std::string within = platform::toHostPath(row.within.string());
        std::optional<testsupport::ScopedSystemCallFault> fault;
        // Armed after the layout is made, so the first stat counted belongs to leadsInside.
        if (row.fault) {
            fault.emplace(*row.fault);
        }
        // The joined path mixes separators, such as Z:\tmp\t\out followed by /images, and
        // leadsInside has to accept both.
        EXPECT_EQ(platform::leadsInside(within + row.path, within), row.inside);
        EXPECT_TRUE(!fault || fault->fired());
    }
}

} // namespace
