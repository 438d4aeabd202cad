#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "tests/support/patterned_bytes.h"
#include "tests/support/rewrite_in_place.h"
#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::patterned;

using platform::CopyStatus;
using platform::SystemCall;
using testsupport::ending;
using testsupport::failing;
using testsupport::shortened;
using testsupport::SystemCallFault;

constexpr std::size_t CHUNK = platform::COPY_CHUNK_SIZE;

// Both ways a copy goes: through the kernel into an unnamed file, and through a buffer (the
// kernel declines, as between two file systems) into a file under a temporary name (as on a file
// system without unnamed files).
struct Way {
    const char *label;
    bool buffered;
};
constexpr Way WAYS[] = {{"kernel copy", false}, {"buffer copy to a named file", true}};

struct ForcedWay {
    std::unique_ptr<testsupport::ScopedSystemCallFault> buffer;
    std::unique_ptr<testsupport::ScopedWrittenFileWay> named;
    bool fired() const { return !buffer || buffer->fired(); }
};

ForcedWay forceWay(const Way &way) {
    if (!way.buffered)
        return {};
    return {std::make_unique<testsupport::ScopedSystemCallFault>(
                failing(SystemCall::CopyFileRange, 1, EXDEV)),
            std::make_unique<testsupport::ScopedWrittenFileWay>(platform::WrittenFileWay::Named)};
}

// The call that reads the nth chunk of a copy that goes the way.
SystemCall chunkRead(const Way &way) {
    return way.buffered ? SystemCall::Pread : SystemCall::CopyFileRange;
}

class WholeFileCopyTest : public ::testing::Test {
protected:
    std::size_t filesInFolder() const {
        std::size_t files = 0;
        for ([[maybe_unused]] const auto &entry :
             std::filesystem::directory_iterator(folder.native()))
            ++files;
        return files;
    }

    testsupport::TempFolder folder;
};

TEST_F(WholeFileCopyTest, CopiesEveryByteWhateverTheSize) {
    for (const Way &way : WAYS) {
        for (const std::size_t size :
             {std::size_t{0}, std::size_t{1}, CHUNK - 1, CHUNK, 3 * CHUNK + 5}) {
            SCOPED_TRACE(std::string(way.label) + ", " + std::to_string(size));
            const std::string bytes = patterned(size);
            folder.write("source", bytes);
            const auto fault = forceWay(way);
            const platform::CopyOutcome outcome =
                platform::copyWholeFile(folder.host("source"), folder.host("copy"));
            EXPECT_TRUE(fault.fired() || size == 0) << "only an empty file asks for no chunk";
            EXPECT_EQ(outcome.status, CopyStatus::Copied);
            EXPECT_EQ(outcome.bytesCopied, size);
            EXPECT_EQ(folder.read("copy"), bytes);
        }
    }
}

// A source written to while it is copied would land as a mix of two files, or cut short.
TEST_F(WholeFileCopyTest, ASourceThatChangesWhileCopiedFailsAndLeavesTheEarlierCopy) {
    const std::string bytes = patterned(3 * CHUNK + 5);
    const std::string source = folder.native("source").string();
    const auto cutTo = [source](off_t size) {
        return [source, size] { ASSERT_EQ(::truncate(source.c_str(), size), 0); };
    };
    const auto rewriteKeepingTimes = [source] {
        EXPECT_TRUE(testsupport::rewriteInPlaceKeepingTimes(source, 0, "new"));
    };
    const struct {
        const char *label;
        int sourceEnd;                // the chunk at which the source ends early; 0 for none
        std::function<void()> change; // run between the first two chunks or pieces compared;
                                      // empty for none
        std::uint64_t bytesCopied;
        // The destination holds the source's bytes, so that the copy compares them first.
        bool sameBytesThere = false;
    } cases[] = {
        {"the source ends early at the second chunk", 2, {}, CHUNK},
        {"the source ends early at the last chunk", 4, {}, 3 * CHUNK},
        {"the source is cut short", 0, cutTo(CHUNK + 100), CHUNK + 100},
        {"the source is cut to what was copied", 0, cutTo(CHUNK), CHUNK},
        {"the source grows", 0,
         [source] { std::ofstream(source, std::ios::binary | std::ios::app) << "more"; },
         bytes.size()},
        {"the source is rewritten in place", 0,
         [source] {
             const int fd = ::open(source.c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             EXPECT_EQ(::pwrite(fd, "new", 3, 0), 3);
             // An hour back: a clock too coarse to tell two writes apart cannot hide this one.
             struct stat info {};
             ASSERT_EQ(::fstat(fd, &info), 0);
             const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec - 3600, 0}};
             EXPECT_EQ(::futimens(fd, times), 0);
             ::close(fd);
         },
         bytes.size()},
        {"the source is rewritten in place, its times put back", 0, rewriteKeepingTimes,
         bytes.size()},
        {"the source is rewritten in place while compared, its times put back", 0,
         rewriteKeepingTimes, bytes.size(), true},
    };
    for (const Way &way : WAYS) {
        for (const auto &row : cases) {
            SCOPED_TRACE(std::string(way.label) + ", " + row.label);
            folder.write("source", bytes);
            const std::string earlier = row.sameBytesThere ? bytes : "the earlier copy";
            folder.write("copy", earlier);
            const auto wayFault = forceWay(way);
            // The source ends at a chunk read; the kernel's end is no proof, so the buffer's
            // first read meets it too.
            std::vector<std::unique_ptr<testsupport::ScopedSystemCallFault>> endFaults;
            if (row.sourceEnd > 0) {
                endFaults.push_back(std::make_unique<testsupport::ScopedSystemCallFault>(
                    ending(chunkRead(way), row.sourceEnd)));
                if (!way.buffered)
                    endFaults.push_back(std::make_unique<testsupport::ScopedSystemCallFault>(
                        ending(SystemCall::Pread, 1)));
            }
            // Before the second chunk is read, or the second piece of the source compared (the
            // compare reads a piece of the source, then of the destination).
            int changes = 0;
            const testsupport::ScopedSystemCallHook hook(row.sameBytesThere ? SystemCall::Pread
                                                                            : chunkRead(way),
                                                         row.sameBytesThere ? 3 : 2, [&] {
                                                             if (row.change) {
                                                                 ++changes;
                                                                 row.change();
                                                             }
                                                         });
            const platform::CopyOutcome outcome =
                platform::copyWholeFile(folder.host("source"), folder.host("copy"));
            EXPECT_TRUE(wayFault.fired());
            for (const auto &fault : endFaults)
                EXPECT_TRUE(fault->fired());
            EXPECT_EQ(changes, row.change ? 1 : 0);
            EXPECT_EQ(outcome.status, CopyStatus::SourceChanged);
            EXPECT_EQ(outcome.bytesCopied, row.bytesCopied);
            EXPECT_TRUE(folder.read("copy") == earlier) << "the earlier copy was replaced";
            EXPECT_EQ(filesInFolder(), 2u) << "the source and the earlier copy, no temporary file";
        }
    }
}

// The kernel refuses to copy between two kinds of file system, so this goes through the
// buffer wherever the temp folders lie on different ones.
TEST_F(WholeFileCopyTest, CopiesFromAnotherFileSystem) {
    if (!std::filesystem::is_directory("/dev/shm"))
        GTEST_SKIP() << "no /dev/shm";
    std::string pattern = "/dev/shm/zr-copy-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path other = pattern;
    const std::string bytes = patterned(2 * CHUNK + 7);
    {
        std::ofstream out(other / "source", std::ios::binary);
        out << bytes;
    }
    const platform::CopyOutcome outcome = platform::copyWholeFile(
        platform::toHostPath((other / "source").string()), folder.host("copy"));
    std::filesystem::remove_all(other);
    EXPECT_EQ(outcome.status, CopyStatus::Copied);
    EXPECT_EQ(outcome.bytesCopied, bytes.size());
    EXPECT_EQ(folder.read("copy"), bytes);
}

TEST_F(WholeFileCopyTest, AFailureTellsWhereItHappenedAndLeavesTheEarlierCopy) {
    const std::string bytes = patterned(3 * CHUNK + 5);
    folder.write("source", bytes);
    const struct {
        const char *label;
        std::vector<SystemCallFault> faults;
        std::string destination;
        CopyStatus status;
        std::uint64_t bytesCopied;
    } cases[] = {
        {"source cannot be opened",
         {failing(SystemCall::Open, 1, EIO)},
         "copy",
         CopyStatus::SourceMissing,
         0},
        {"destination cannot be created",
         {failing(SystemCall::Open, 2, EIO)},
         "copy",
         CopyStatus::WriteFailed,
         0},
        {"second chunk cannot be read",
         {failing(SystemCall::CopyFileRange, 1, EXDEV), failing(SystemCall::Pread, 2, EIO)},
         "copy",
         CopyStatus::ReadFailed,
         CHUNK},
        {"second chunk cannot be written",
         {failing(SystemCall::CopyFileRange, 2, EIO)},
         "copy",
         CopyStatus::WriteFailed,
         CHUNK},
        {"second chunk written short",
         {shortened(SystemCall::CopyFileRange, 2, ENOSPC)},
         "copy",
         CopyStatus::WriteFailed,
         CHUNK + CHUNK / 2},
        {"last chunk written short",
         {shortened(SystemCall::CopyFileRange, 4, ENOSPC)},
         "copy",
         CopyStatus::WriteFailed,
         3 * CHUNK + 2},
        {"destination cannot be closed",
         {failing(SystemCall::Close, 1, EIO)},
         "copy",
         CopyStatus::WriteFailed,
         bytes.size()},
        {"destination cannot be put in place",
         {failing(SystemCall::Linkat, 1, EIO)},
         "copy",
         CopyStatus::WriteFailed,
         bytes.size()},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        folder.write("copy", "the earlier copy");
        std::vector<std::unique_ptr<testsupport::ScopedSystemCallFault>> armed;
        for (const SystemCallFault &fault : row.faults)
            armed.push_back(std::make_unique<testsupport::ScopedSystemCallFault>(fault));
        const platform::CopyOutcome outcome =
            platform::copyWholeFile(folder.host("source"), folder.host(row.destination));
        for (const auto &fault : armed)
            EXPECT_TRUE(fault->fired());
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.bytesCopied, row.bytesCopied);
        EXPECT_EQ(folder.read("copy"), "the earlier copy");
        EXPECT_EQ(filesInFolder(), 2u) << "the source and the earlier copy, no temporary file";
    }
}

// Makes every later read of the open file at path fail: the descriptor the copy holds on it is
// replaced, under the same number, by one open only for writing, which the kernel declines to
// copy from and from which a read fails (EBADF) as from a failing disk.
void failReadsOfOpenFile(const std::filesystem::path &path) {
    const std::filesystem::path file = std::filesystem::canonical(path);
    int held = -1;
    for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == file)
            held = std::stoi(entry.path().filename().string());
    }
    ASSERT_GE(held, 0) << path << " is not open";
    const int writeOnly = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writeOnly, 0);
    EXPECT_EQ(::dup2(writeOnly, held), held);
    ::close(writeOnly);
}

// A read that fails mid-file is a failed read, not the end of a source that changed, and not
// a copy: the earlier copy stays and no temporary file is left.
TEST_F(WholeFileCopyTest, AReadFailingMidFileFailsAsAReadAndLeavesTheEarlierCopy) {
    const std::string bytes = patterned(3 * CHUNK + 5);
    const std::filesystem::path source = folder.native("source");
    for (const Way &way : WAYS) {
        SCOPED_TRACE(way.label);
        folder.write("source", bytes);
        folder.write("copy", "the earlier copy");
        const auto wayFault = forceWay(way);
        int hookRuns = 0;
        const testsupport::ScopedSystemCallHook hook(chunkRead(way), 2, [&] {
            ++hookRuns;
            failReadsOfOpenFile(source);
        });
        const platform::CopyOutcome outcome =
            platform::copyWholeFile(folder.host("source"), folder.host("copy"));
        EXPECT_TRUE(wayFault.fired());
        EXPECT_EQ(hookRuns, 1);
        EXPECT_EQ(outcome.status, CopyStatus::ReadFailed);
        EXPECT_EQ(outcome.bytesCopied, CHUNK);
        EXPECT_EQ(folder.read("copy"), "the earlier copy");
        EXPECT_EQ(filesInFolder(), 2u) << "the source and the earlier copy, no temporary file";
    }
}

TEST_F(WholeFileCopyTest, AMissingDestinationFolderIsAFailedWrite) {
    folder.write("source", "bytes");
    const platform::CopyOutcome outcome =
        platform::copyWholeFile(folder.host("source"), folder.host("no\\where\\copy"));
    EXPECT_EQ(outcome.status, CopyStatus::WriteFailed);
    EXPECT_EQ(outcome.bytesCopied, 0u);
    EXPECT_FALSE(std::filesystem::exists(folder.native("no")));
}

} // namespace
