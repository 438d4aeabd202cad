#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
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
    // The parts are only views, so the strings behind them must live until the call ends;
    // temporaries in the caller's braces do, and the result owns its own copy.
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
    // A scene's working copy, as a run reserves it.
    const auto copyName = [&host](std::string_view pid, std::string_view stem = "c0py00") {
        return joined({".zr-", host, "-", pid, "-", stem, platform::WORKING_COPY_SUFFIX});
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
        {"ended writer's working copy, just written", copyName(ended), Kind::File, 0, true, true},
        {"running writer's working copy", copyName(running), Kind::File, OLD, true, false},
        {"another host's working copy, an hour old",
         joined({".zr-x", host, "-", ended, "-a1b2c3zr_"}), Kind::File, OLD, true, true},
        {"another host's working copy, nine minutes old",
         joined({".zr-x", host, "-", ended, "-young7zr_"}), Kind::File, 9 * MINUTE, true, false},
        {"the earlier working copy pattern", "zra1b2c3zr_", Kind::File, OLD, true, false},
        {"a working copy's suffix and more", joined({copyName(ended, "ext000"), ".zrs"}),
         Kind::File, OLD, true, false},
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

// A working copy is named after the process that reserved it: while that process runs the
// clean-up leaves it, and once the process has ended the clean-up takes it for stale.
TEST(StaleTemporaryFiles, AReservedWorkingCopyIsStaleOnceItsProcessHasEnded) {
    testsupport::TempFolder folder;
    const std::optional<std::string> reserved =
        platform::reserveUniqueFile(folder.host(), platform::WORKING_COPY_SUFFIX);
    ASSERT_TRUE(reserved.has_value());
    const std::string name(platform::fileNameOf(*reserved));
    const std::string ours =
        joined({".zr-", testsupport::hostName(), "-", std::to_string(::getpid()), "-"});
    ASSERT_TRUE(name.starts_with(ours)) << name;
    EXPECT_TRUE(name.ends_with(platform::WORKING_COPY_SUFFIX)) << name;
    EXPECT_TRUE(platform::isTemporaryName(name)) << name;

    EXPECT_EQ(platform::removeStaleTemporaryFiles(folder.host(), {name}), 0u);
    EXPECT_TRUE(folder.exists(name)) << "a working copy in use was removed";

    // The same name had an ended process reserved it.
    const std::string left =
        joined({".zr-", testsupport::hostName(), "-", std::to_string(testsupport::endedProcessId()),
                "-", name.substr(ours.size())});
    std::filesystem::rename(folder.native(name), folder.native(left));
    EXPECT_EQ(platform::removeStaleTemporaryFiles(folder.host(), {left}), 1u);
    EXPECT_FALSE(folder.exists(left));
}

// A run about to end removes the working copies it reserved itself, and nothing else: not
// another process's, not one of its own written files, not what is no regular file.
TEST(StaleTemporaryFiles, ARunRemovesOnlyItsOwnWorkingCopies) {
    testsupport::TempFolder folder;
    const std::string host = testsupport::hostName();
    const std::string own = std::to_string(::getpid());
    const std::string ended = std::to_string(testsupport::endedProcessId());
    const auto copyName = [&host](std::string_view pid, std::string_view stem) {
        return joined({".zr-", host, "-", pid, "-", stem, platform::WORKING_COPY_SUFFIX});
    };
    folder.write("target", "the symlink's target");
    const struct {
        const char *label;
        std::string name;
        std::optional<Kind> kind; // nothing at the name when none
        bool removed;
    } cases[] = {
        {"its own working copy", copyName(own, "own000"), Kind::File, true},
        {"an ended process's working copy", copyName(ended, "ended0"), Kind::File, false},
        {"another host's working copy with its id", joined({".zr-x", host, "-", own, "-other0zr_"}),
         Kind::File, false},
        {"its own written file's temporary name", joined({".zr-", host, "-", own, "-part00.part"}),
         Kind::File, false},
        {"a scene file", "shot.zrs", Kind::File, false},
        {"a symlink named as its own working copy", copyName(own, "link00"), Kind::Symlink, false},
        {"a folder named as its own working copy", copyName(own, "fold00"), Kind::Folder, false},
        {"nothing at its own working copy's name", copyName(own, "gone00"), std::nullopt, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        const std::filesystem::path path = folder.native(row.name);
        if (row.kind == Kind::File) {
            folder.write(row.name, "scene lines");
        } else if (row.kind == Kind::Folder) {
            std::filesystem::create_directory(path);
        } else if (row.kind == Kind::Symlink) {
            std::filesystem::create_symlink(folder.native("target"), path);
        }

        EXPECT_EQ(platform::removeOwnWorkingCopy(folder.host(row.name)), row.removed);

        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(path)),
                  row.kind.has_value() && !row.removed);
    }
    EXPECT_EQ(folder.read("target"), "the symlink's target");
}

} // namespace
