#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/system_call_faults.h"
#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::FileIdentity;
using platform::SystemCall;
using testsupport::failing;
using testsupport::ScopedSystemCallFault;

// Paths of every kind a scan meets, then enough regular files that they take several
// submissions.
class ReadableAtOnceTest : public ::testing::Test {
protected:
    ReadableAtOnceTest() {
        folder.write("file", "bytes");
        std::filesystem::create_symlink(folder.native("file"), folder.native("link"));
        std::filesystem::create_directory(folder.native("folder"));
        EXPECT_EQ(::mkfifo(folder.native("fifo").c_str(), 0600), 0);
        for (const char *name : {"file", "link", "folder", "fifo", "missing"})
            hostPaths.push_back(folder.host(name));
        for (int index = 0; index < 600; ++index)
            hostPaths.push_back(folder.host("many/" + std::to_string(index)));
        for (std::size_t index = 5; index < hostPaths.size(); ++index)
            folder.write("many/" + std::to_string(index - 5), "frame");
        paths.assign(hostPaths.begin(), hostPaths.end());
    }

    // What trying each path on its own finds.
    std::vector<std::optional<FileIdentity>> oneByOne() const {
        std::vector<std::optional<FileIdentity>> found;
        for (const std::string_view path : paths)
            found.push_back(platform::readableFileIdentity(path));
        return found;
    }

    testsupport::TempFolder folder;
    std::vector<std::string> hostPaths;
    std::vector<std::string_view> paths;
};

TEST_F(ReadableAtOnceTest, FindsWhatTryingEachFileOnItsOwnFinds) {
    const std::vector<std::optional<FileIdentity>> expected = oneByOne();
    ASSERT_TRUE(expected[0].has_value());
    EXPECT_EQ(expected[1], expected[0]) << "a link is tried for the file it reaches";
    for (std::size_t index = 2; index < 5; ++index)
        EXPECT_FALSE(expected[index].has_value()) << hostPaths[index];
    EXPECT_EQ(platform::readableFileIdentities(paths), expected);
    // Without a submission queue, on a thread of its own, each file is tried on its own.
    std::thread([this, &expected] {
        const ScopedSystemCallFault refused(failing(SystemCall::RingSetUp, 1, ENOSYS));
        EXPECT_EQ(platform::readableFileIdentities(paths), expected);
        EXPECT_TRUE(refused.fired());
    }).join();
}

// A fault armed for an open is met by the try it is counted for, as one file after another.
TEST_F(ReadableAtOnceTest, AnArmedOpenFaultIsMetByItsOwnFile) {
    std::vector<std::optional<FileIdentity>> expected = oneByOne();
    expected[300].reset();
    const ScopedSystemCallFault refused(failing(SystemCall::Open, 301, EACCES));
    EXPECT_EQ(platform::readableFileIdentities(paths), expected);
    EXPECT_TRUE(refused.fired());
}

} // namespace
