// A sparse source lands sparse: only its runs of data are copied, at their own offsets, and the
// destination gets the source's size, so its holes stay holes, whichever way the copy goes.
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::CopyStatus;
using platform::SystemCall;
using testsupport::failing;

constexpr std::uint64_t MIB = 1024 * 1024;
constexpr std::uint64_t SIZE = 8 * MIB;
constexpr std::size_t DATA = 64 * 1024;

// A file of SIZE bytes holding DATA bytes of a pattern at each offset given, and holes besides.
void makeSparse(const std::string &path, const std::vector<std::uint64_t> &offsets) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(SIZE)), 0);
    for (const std::uint64_t offset : offsets) {
        std::string bytes(DATA, '\0');
        for (std::size_t i = 0; i < DATA; ++i) {
            bytes[i] = static_cast<char>(((offset + i) * 131 + 7) & 0xFF);
        }
        ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)),
                  static_cast<ssize_t>(bytes.size()));
    }
    ::close(fd);
}

struct stat statusOf(const std::string &path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status;
}

TEST(SparseCopy, HolesStayHolesOnBothWays) {
    struct Row {
        const char *label;
        std::vector<std::uint64_t> offsets;
    };
    const Row rows[] = {
        {"data at the start", {0}},
        {"data in the middle", {3 * MIB}},
        {"data at the end", {SIZE - DATA}},
        {"data at both ends", {0, SIZE - DATA}},
        {"no data at all", {}},
    };
    for (const bool buffered : {false, true}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(std::string(buffered ? "buffer copy, " : "kernel copy, ") + row.label);
            testsupport::TempFolder folder;
            const std::string source = folder.native("source").string();
            const std::string copy = folder.native("copy").string();
            makeSparse(source, row.offsets);
            const struct stat sourceStatus = statusOf(source);
            if (sourceStatus.st_blocks * 512 >= static_cast<blkcnt_t>(SIZE)) {
                GTEST_SKIP() << "this file system keeps no holes";
            }
            std::unique_ptr<testsupport::ScopedSystemCallFault> forced;
            if (buffered) {
                // The kernel declines, as between two file systems.
                forced = std::make_unique<testsupport::ScopedSystemCallFault>(
                    failing(SystemCall::CopyFileRange, 1, EXDEV));
            }

            const platform::CopyOutcome outcome =
                platform::copyWholeFile(platform::toHostPath(source), platform::toHostPath(copy));

            EXPECT_EQ(outcome.status, CopyStatus::Copied);
            EXPECT_EQ(outcome.bytesCopied, SIZE);
            EXPECT_TRUE(testsupport::readFile(copy) == testsupport::readFile(source));
            // Each run may round up to whole blocks of the file system, no more.
            const struct stat copyStatus = statusOf(copy);
            EXPECT_EQ(copyStatus.st_size, static_cast<off_t>(SIZE));
            EXPECT_LE(copyStatus.st_blocks,
                      sourceStatus.st_blocks + 2 * (copyStatus.st_blksize / 512))
                << "the copy takes " << copyStatus.st_blocks << " blocks, the source "
                << sourceStatus.st_blocks;
        }
    }
}

// A failure in the second run of data leaves the earlier destination, and nothing else.
TEST(SparseCopy, AFailureBetweenTwoRunsLeavesTheEarlierFile) {
    testsupport::TempFolder folder;
    const std::string source = folder.native("source").string();
    makeSparse(source, {0, SIZE - DATA});
    folder.write("copy", "the earlier copy");
    const testsupport::ScopedSystemCallFault buffered(failing(SystemCall::CopyFileRange, 1, EXDEV));
    const testsupport::ScopedSystemCallFault fault(failing(SystemCall::Pread, 2, EIO));

    const platform::CopyOutcome outcome = platform::copyWholeFile(
        platform::toHostPath(source), platform::toHostPath(folder.native("copy").string()));

    EXPECT_TRUE(buffered.fired());
    EXPECT_TRUE(fault.fired());
    EXPECT_EQ(outcome.status, CopyStatus::ReadFailed);
    EXPECT_EQ(folder.read("copy"), "the earlier copy");
    std::size_t files = 0;
    for ([[maybe_unused]] const auto &entry :
         std::filesystem::directory_iterator(folder.native())) {
        ++files;
    }
    EXPECT_EQ(files, 2u) << "the source and the earlier copy, no temporary file";
}

// A source that ends in a hole gets its size from a truncate, not a write: a truncate that fails
// fails the copy, and the earlier destination stays.
TEST(SparseCopy, ACopyThatCannotBeGivenItsSizeLeavesTheEarlierFile) {
    testsupport::TempFolder folder;
    const std::string source = folder.native("source").string();
    makeSparse(source, {0});
    if (statusOf(source).st_blocks * 512 >= static_cast<blkcnt_t>(SIZE)) {
        GTEST_SKIP() << "this file system keeps no holes";
    }
    for (const bool buffered : {false, true}) {
        SCOPED_TRACE(buffered ? "buffer copy" : "kernel copy");
        folder.write("copy", "the earlier copy");
        std::unique_ptr<testsupport::ScopedSystemCallFault> forced;
        if (buffered) {
            forced = std::make_unique<testsupport::ScopedSystemCallFault>(
                failing(SystemCall::CopyFileRange, 1, EXDEV));
        }
        const testsupport::ScopedSystemCallFault fault(failing(SystemCall::Ftruncate, 1, ENOSPC));

        const platform::CopyOutcome outcome = platform::copyWholeFile(
            platform::toHostPath(source), platform::toHostPath(folder.native("copy").string()));

        EXPECT_TRUE(fault.fired());
        EXPECT_EQ(outcome.status, CopyStatus::WriteFailed);
        EXPECT_EQ(outcome.failure.error, ENOSPC);
        EXPECT_EQ(folder.read("copy"), "the earlier copy");
    }
}

} // namespace
