#include <gtest/gtest.h>

#include <string>

#include "tests/support/scoped_fault.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::CopyStatus;
using platform::Operation;

constexpr std::size_t CHUNK = platform::COPY_CHUNK_SIZE;

// Bytes that differ from one position to the next, so a chunk out of place shows.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    return bytes;
}

class WholeFileCopyTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};

TEST_F(WholeFileCopyTest, CopiesEveryByteWhateverTheSize) {
    for (const std::size_t size :
         {std::size_t{0}, std::size_t{1}, CHUNK - 1, CHUNK, 3 * CHUNK + 5}) {
        SCOPED_TRACE(size);
        const std::string bytes = patterned(size);
        folder.write("source", bytes);
        const platform::CopyOutcome outcome =
            platform::copyWholeFile(folder.host("source"), folder.host("copy"));
        EXPECT_EQ(outcome.status, CopyStatus::Copied);
        EXPECT_EQ(outcome.bytesCopied, size);
        EXPECT_EQ(folder.read("copy"), bytes);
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
        Operation operation;
        int call;
        std::string destination;
        CopyStatus status;
        std::uint64_t bytesCopied;
    } cases[] = {
        {"source cannot be opened", Operation::OpenRead, 1, "copy", CopyStatus::SourceMissing, 0},
        {"destination cannot be created", Operation::OpenWrite, 1, "copy", CopyStatus::WriteFailed,
         0},
        {"second chunk cannot be read", Operation::Read, 2, "copy", CopyStatus::ReadFailed, CHUNK},
        {"second chunk cannot be written", Operation::Write, 2, "copy", CopyStatus::WriteFailed,
         CHUNK},
        {"second chunk written short", Operation::ShortWrite, 2, "copy", CopyStatus::WriteFailed,
         CHUNK + CHUNK / 2},
        {"last chunk written short", Operation::ShortWrite, 4, "copy", CopyStatus::WriteFailed,
         3 * CHUNK + 2},
        {"destination cannot be closed", Operation::Close, 1, "copy", CopyStatus::WriteFailed,
         bytes.size()},
        {"destination cannot be put in place", Operation::Rename, 1, "copy",
         CopyStatus::WriteFailed, bytes.size()},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        folder.write("copy", "the earlier copy");
        const testsupport::ScopedFault fault(row.operation, row.call);
        const platform::CopyOutcome outcome =
            platform::copyWholeFile(folder.host("source"), folder.host(row.destination));
        EXPECT_TRUE(fault.fired());
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.bytesCopied, row.bytesCopied);
        EXPECT_EQ(folder.read("copy"), "the earlier copy");
        std::size_t files = 0;
        for ([[maybe_unused]] const auto &entry :
             std::filesystem::directory_iterator(folder.native()))
            ++files;
        EXPECT_EQ(files, 2u) << "the source and the earlier copy, no temporary file";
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
