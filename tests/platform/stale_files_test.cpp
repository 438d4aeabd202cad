#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>

#include "tests/support/stale_files.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr std::time_t MINUTE = 60;

enum class Kind { File, Folder, Symlink };

// Appends rather than using operator+ on temporaries: GCC 12 at -O3 reports a false -Wrestrict
// overlap for the inlined concatenation.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const std::string_view part : parts) {
        text.append(part);
    }
    return text;
}

// A file this host's writer left, that no process writes any more, is removed at once; one of
// another host, whose writer cannot be seen from here, once it has not been touched for ten
// minutes. A name that merely resembles one is never touched.
TEST(StaleTemporaryFiles, FilesOfEndedWritersAreRemovedAtOnceAndOthersHostsOnceOld) {
    testsupport::TempFolder folder;
    const std::string host = testsupport::hostName();
    const std::string ended = std::to_string(testsupport::endedProcessId());
    const std::string running = std::to_string(::getpid());
    const auto name = [&host](std::string_view pid, std::string_view stem = "a1b2c3") {
        return joined({".zr-", host, "-", pid, "-", stem, ".part"});
    };
    constexpr std::time_t OLD = 60 * MINUTE;
    const struct {
        const char *label;
        std::string name;
        Kind kind;
        std::time_t age;
        bool listed;
        bool removed;
    } cases[] = {
        {"ended writer, eleven minutes old", name(ended), Kind::File, 11 * MINUTE, true, true},
        {"ended writer, a day old", name(ended, "zzz999"), Kind::File, 24 * OLD, true, true},
        {"ended writer, nine minutes old", name(ended, "young1"), Kind::File, 9 * MINUTE, true,
         true},
        {"ended writer, just written", name(ended, "young2"), Kind::File, 0, true, true},
        {"running writer", name(running), Kind::File, OLD, true, false},
        {"running writer, just written", name(running, "young3"), Kind::File, 0, true, false},
        {"another host, an hour old", joined({".zr-x", host, "-", ended, "-a1b2c3.part"}),
         Kind::File, OLD, true, true},
        {"another host, nine minutes old", joined({".zr-x", host, "-", ended, "-young4.part"}),
         Kind::File, 9 * MINUTE, true, false},
        {"another host, an hour old, whose process id runs a process here",
         joined({".zr-x", host, "-", running, "-a1b2c3.part"}), Kind::File, OLD, true, true},
        {"a host whose name begins with this one's, an hour old",
         joined({".zr-", host, "-1-", ended, "-a1b2c3.part"}), Kind::File, OLD, true, true},
        {"a host whose name begins with this one's, nine minutes old",
         joined({".zr-", host, "-1-", ended, "-young6.part"}), Kind::File, 9 * MINUTE, true, false},
        // The host is followed by a letter, so that no host's name with a process id can be read
        // in it, whatever this host is called.
        {"no process id", joined({".zr-", host, "x-a1b2c3.part"}), Kind::File, OLD, true, false},
        {"no host", joined({".zr-", ended, "-a1b2c3.part"}), Kind::File, OLD, true, false},
        {"the earlier pattern", ".zra1b2c3.part", Kind::File, OLD, true, false},
        {"a stem of five", name(ended, "a1b2c"), Kind::File, OLD, true, false},
        {"a stem in capitals", name(ended, "A1B2C3"), Kind::File, OLD, true, false},
        {"another suffix", joined({".zr-", host, "-", ended, "-a1b2c3.tmp"}), Kind::File, OLD, true,
         false},
        {"more before the pattern", joined({"x", name(ended)}), Kind::File, OLD, true, false},
        {"a folder", name(ended, "folder"), Kind::Folder, OLD, true, false},
        {"a symlink", name(ended, "link00"), Kind::Symlink, OLD, true, false},
        {"not in the listing", name(ended, "hidden"), Kind::File, OLD, false, false},
    };
    folder.write("target", "the symlink's target");
    std::vector<std::string> listing;
    std::size_t removals = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        const std::filesystem::path path = folder.native(row.name);
        switch (row.kind) {
        case Kind::File: folder.write(row.name, "partial"); break;
        case Kind::Folder: std::filesystem::create_directory(path); break;
        case Kind::Symlink: std::filesystem::create_symlink(folder.native("target"), path); break;
        }
        ASSERT_TRUE(testsupport::setAge(path.string(), row.age));
        if (row.listed) {
            listing.push_back(row.name);
        }
        removals += row.removed ? 1 : 0;
    }

    EXPECT_EQ(platform::removeStaleTemporaryFiles(folder.host(), listing), removals);

    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(folder.native(row.name))),
                  !row.removed);
    }
    EXPECT_EQ(folder.read("target"), "the symlink's target");
}

} // namespace
