// What the folder operations do with what the system itself returns: a folder that cannot be
// listed, a level that cannot be made, every reserved name taken, and the clean-up of stale
// temporary files refused at each step.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/stale_files.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::SystemCall;
using testsupport::failing;
using testsupport::SystemCallFault;

// Attempts at a unique name before giving up on a folder (unique_names.cpp).
constexpr int CLAIM_ATTEMPTS = 1000;

TEST(FolderSystemCalls, AFolderThatCannotBeListedIsNoListing) {
    testsupport::TempFolder folder;
    folder.write("a", "x");
    folder.write("b", "x");
    const struct {
        const char *label;
        SystemCallFault fault;
        std::optional<std::vector<std::string>> names;
    } rows[] = {
        {"the folder cannot be opened", failing(SystemCall::Opendir, 1, EACCES), std::nullopt},
        {"reading the folder fails at once", failing(SystemCall::Readdir, 1, EIO), std::nullopt},
        {"reading the folder fails part-way", failing(SystemCall::Readdir, 3, EIO), std::nullopt},
        {"the folder is gone", failing(SystemCall::Opendir, 1, ENOENT), std::vector<std::string>{}},
        {"the path is a file", failing(SystemCall::Opendir, 1, ENOTDIR),
         std::vector<std::string>{}},
        {"closing the listing fails", failing(SystemCall::Closedir, 1, EIO),
         std::vector<std::string>{"a", "b"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        const testsupport::ScopedSystemCallFault fault(row.fault);
        EXPECT_EQ(platform::folderEntryNames(folder.host()), row.names);
        EXPECT_TRUE(fault.fired());
    }
}

TEST(FolderSystemCalls, ALevelThatCannotBeMadeFailsTheFolders) {
    testsupport::TempFolder folder;
    std::filesystem::create_directory(folder.native("made"));
    // One mkdir per level from the root: those of the folders that exist, then a, then b.
    const std::filesystem::path made = folder.native("made");
    const auto levels = static_cast<int>(std::distance(made.begin(), made.end()) - 1);
    const struct {
        const char *label;
        SystemCallFault fault;
    } rows[] = {
        {"the first new level is refused", failing(SystemCall::Mkdir, levels + 1, EACCES)},
        {"the disk is full at the last level", failing(SystemCall::Mkdir, levels + 2, ENOSPC)},
        {"a level that exists cannot be examined", failing(SystemCall::Stat, levels, EIO)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        std::filesystem::remove_all(folder.native("made/a"));
        const testsupport::ScopedSystemCallFault fault(row.fault);
        EXPECT_FALSE(platform::makeDirectories(folder.host("made\\a\\b")));
        EXPECT_TRUE(fault.fired());
        EXPECT_FALSE(std::filesystem::exists(folder.native("made/a/b")));
    }
}

TEST(FolderSystemCalls, AFolderWhoseEveryNameIsTakenReservesNone) {
    testsupport::TempFolder folder;
    const testsupport::ScopedSystemCallFault fault(
        failing(SystemCall::Open, 1, EEXIST, CLAIM_ATTEMPTS));
    EXPECT_EQ(platform::reserveUniqueFile(folder.host(), ".tmp"), std::nullopt);
    EXPECT_TRUE(fault.fired());
    EXPECT_TRUE(std::filesystem::is_empty(folder.native()));
}

// A stale file is left where the clean-up cannot be sure it is stale, or cannot remove it.
TEST(FolderSystemCalls, AStaleFileTheCleanUpCannotHandleIsLeft) {
    testsupport::TempFolder folder;
    const std::string name = ".zr-" + testsupport::hostName() + "-" +
                             std::to_string(testsupport::endedProcessId()) + "-a1b2c3.part";
    const struct {
        const char *label;
        SystemCallFault fault;
    } rows[] = {
        {"the folder cannot be opened", failing(SystemCall::Open, 1, EACCES)},
        {"the writer cannot be asked after", failing(SystemCall::Kill, 1, EPERM)},
        {"the file cannot be examined", failing(SystemCall::Fstatat, 1, EIO)},
        {"the file cannot be removed", failing(SystemCall::Unlinkat, 1, EACCES)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        folder.write(name, "partial");
        ASSERT_TRUE(testsupport::setAge(folder.native(name).string(), 60 * 60));
        const testsupport::ScopedSystemCallFault fault(row.fault);
        EXPECT_EQ(platform::removeStaleTemporaryFiles(folder.host(), {name}), 0u);
        EXPECT_TRUE(fault.fired());
        EXPECT_TRUE(folder.exists(name));
    }
}

} // namespace
