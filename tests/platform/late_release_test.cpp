// A file a write replaces is held until the new one has its name, then let go: on the release
// thread while one is open, at once otherwise. However the landing goes, no hold outlives it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/late_release.h"
#include "platform/platform.h"
#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::SystemCall;
using testsupport::failing;
using testsupport::SystemCallFault;

// What this process holds open under folder, as the system names it.
std::vector<std::string> heldUnder(const std::filesystem::path &folder) {
    std::vector<std::string> held;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && target.starts_with(folder.string()))
            held.push_back(target);
    }
    return held;
}

TEST(LateReleaseTest, AReplacedFileIsLetGoWhateverTheLandingDoes) {
    const struct {
        const char *label;
        bool releaseOpen;
        std::optional<SystemCallFault> fault;
        const char *landed;
        int files = 1;
    } rows[] = {
        {"replaced while a release is open", true, std::nullopt, "new"},
        {"replaced with no release open", false, std::nullopt, "new"},
        {"the release thread cannot start", true, failing(SystemCall::ThreadStart, 1, EAGAIN),
         "new"},
        {"the rename is refused", true, failing(SystemCall::Rename, 1, EIO), "old"},
        // Several release threads start as the files back up, and each is let go at the end.
        {"many replaced while a release is open", true, std::nullopt, "new", 300},
        {"a second release thread cannot start", true,
         failing(SystemCall::ThreadStart, 2, EAGAIN, 1000), "new", 300},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        const testsupport::TempFolder folder;
        for (int file = 0; file < row.files; ++file)
            folder.write("out/dest" + std::to_string(file), "old");
        {
            std::optional<platform::LateRelease> release;
            if (row.releaseOpen)
                release.emplace();
            std::optional<testsupport::ScopedSystemCallFault> fault;
            if (row.fault)
                fault.emplace(*row.fault);
            for (int file = 0; file < row.files; ++file) {
                const std::string dest = folder.host("out\\dest" + std::to_string(file));
                ASSERT_EQ(platform::writeWholeFile(dest, "new", 3) == 0,
                          row.landed == std::string("new"));
            }
            if (fault && row.files == 1) {
                EXPECT_TRUE(fault->fired());
            }
            if (!row.releaseOpen) {
                EXPECT_EQ(heldUnder(folder.native()), std::vector<std::string>());
            }
        }
        EXPECT_EQ(heldUnder(folder.native()), std::vector<std::string>());
        for (int file = 0; file < row.files; ++file)
            EXPECT_EQ(folder.read("out/dest" + std::to_string(file)), row.landed);
    }
}

} // namespace
