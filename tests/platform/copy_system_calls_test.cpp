// What a copy does with what the system itself returns: errors, short counts and early ends of
// copy_file_range, pread and pwrite, each as a user would meet it on a failing or full disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/patterned_bytes.h"
#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::patterned;

using platform::CopyStatus;
using platform::SystemCall;
using platform::WriteFailure;
using platform::WriteStep;
using testsupport::ending;
using testsupport::failing;
using testsupport::shortened;
using testsupport::SystemCallFault;

// The faults below pick a call by its number, so the source's length in chunks decides which calls
// a row can reach.
constexpr std::size_t CHUNK = platform::COPY_CHUNK_SIZE;

// The kernel declines the first chunk, as between two file systems: the copy goes through a
// buffer, with pread and pwrite.
const SystemCallFault BUFFERED = failing(SystemCall::CopyFileRange, 1, EXDEV);

// One copy to run and what it must report. The faults of a row are armed together and each counts
// the calls of its own system call, so BUFFERED can turn the copy to pread and pwrite while a
// second fault waits there.
struct Row {
    const char *label;
    std::vector<SystemCallFault> faults;
    CopyStatus status;
    // Rows that expect a whole copy leave this out; their test asks for WriteStep::None directly,
    // and the compare test looks at no failure.
    WriteFailure failure = {}; // where the copy failed, and the system's reason
    // Set by the row that fails Rename, so that the copy takes the way that has a temporary name
    // to rename.
    bool named = false;        // the destination begins under a temporary name rather than unnamed
};

// Each test gets a folder of its own, but the rows within a test share it. A row therefore has to
// put the destination back to its starting state, and a file left behind by one row would show up
// in the next row's names() too.
class CopySystemCallsTest : public ::testing::Test {
protected:
    // Copies source over an earlier copy with the row's faults armed.
    platform::CopyOutcome copyWith(const Row &row) {
        // These 16 bytes differ from the source in size and content, so a copy that did nothing
        // cannot pass for a finished one, and an earlier row's result cannot stand in for this
        // row's.
        folder.write("copy", "the earlier copy");
        // Stays null for rows that keep the default way. It is declared out here so that a chosen
        // way lasts until the copy is done.
        std::unique_ptr<testsupport::ScopedWrittenFileWay> way;
        if (row.named)
            way = std::make_unique<testsupport::ScopedWrittenFileWay>(
                platform::WrittenFileWay::Named);
        // Held through pointers, so that each fault stays where it was built while the vector
        // grows, and all of them remain in force over the call below.
        std::vector<std::unique_ptr<testsupport::ScopedSystemCallFault>> armed;
        for (const SystemCallFault &fault : row.faults)
            armed.push_back(std::make_unique<testsupport::ScopedSystemCallFault>(fault));
        const platform::CopyOutcome outcome =
            platform::copyWholeFile(folder.host("source"), folder.host("copy"));
        // A row that expects success would also pass if its fault were never met, so every armed
        // fault must have fired. EXPECT is used because gtest's ASSERT macros cannot stand in a
        // function that returns a value.
        for (const auto &fault : armed)
            EXPECT_TRUE(fault->fired()) << "a fault the row armed was not reached";
        return outcome;
    }

    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto &entry : std::filesystem::directory_iterator(folder.native()))
            found.push_back(entry.path().filename().string());
        // A directory is listed in no particular order, and the tests compare with a fixed list.
        std::sort(found.begin(), found.end());
        return found;
    }

    testsupport::TempFolder folder;
    // Two full chunks and a tail of 5 bytes: a second call exists for the faults that ask for one,
    // and the last piece is shorter than a chunk.
    const std::string bytes = patterned(2 * CHUNK + 5);
};

// Each failure is told apart by status, step and error. A read that ends early has no system error
// and reports 0 as a changed source, while a write that lands nothing is reported as ENOSPC
// although the call itself gave no error.
TEST_F(CopySystemCallsTest, AFailingSystemCallFailsTheCopyAndKeepsTheEarlierFile) {
    folder.write("source", bytes);
    // The numbers follow the order of calls in one copy. Open 1 is the source and Open 2 the new
    // destination, with no open for a compare between them since the earlier copy has another
    // size. Fstat 1 examines the source before the copy and Fstat 2 after it, and Close 1 is the
    // destination's.
    const Row rows[] = {
        {"kernel copy fails with EIO",
         {failing(SystemCall::CopyFileRange, 2, EIO)},
         CopyStatus::WriteFailed,
         {WriteStep::Write, EIO}},
        {"kernel copy fails with ENOSPC",
         {failing(SystemCall::CopyFileRange, 1, ENOSPC)},
         CopyStatus::WriteFailed,
         {WriteStep::Write, ENOSPC}},
        {"buffered read fails with EIO mid-file",
         {BUFFERED, failing(SystemCall::Pread, 2, EIO)},
         CopyStatus::ReadFailed,
         {WriteStep::Read, EIO}},
        {"buffered read ends before the file's size",
         {BUFFERED, ending(SystemCall::Pread, 2)},
         CopyStatus::SourceChanged,
         {WriteStep::Read, 0}},
        {"buffered write fails with ENOSPC",
         {BUFFERED, failing(SystemCall::Pwrite, 2, ENOSPC)},
         CopyStatus::WriteFailed,
         {WriteStep::Write, ENOSPC}},
        {"buffered write lands nothing",
         {BUFFERED, ending(SystemCall::Pwrite, 1)},
         CopyStatus::WriteFailed,
         {WriteStep::Write, ENOSPC}},
        {"source cannot be opened",
         {failing(SystemCall::Open, 1, EACCES)},
         CopyStatus::SourceMissing,
         {WriteStep::Read, EACCES}},
        {"source cannot be examined",
         {failing(SystemCall::Fstat, 1, EIO)},
         CopyStatus::SourceMissing,
         {WriteStep::Read, EIO}},
        {"source cannot be examined after the copy",
         {failing(SystemCall::Fstat, 2, EIO)},
         CopyStatus::SourceChanged,
         {WriteStep::Read, 0}},
        {"destination cannot be begun",
         {failing(SystemCall::Open, 2, ENOSPC)},
         CopyStatus::WriteFailed,
         {WriteStep::Create, ENOSPC}},
        {"destination cannot be closed",
         {failing(SystemCall::Close, 1, EIO)},
         CopyStatus::WriteFailed,
         {WriteStep::Land, EIO}},
        {"destination cannot be renamed into place",
         {failing(SystemCall::Rename, 1, EIO)},
         CopyStatus::WriteFailed,
         {WriteStep::Land, EIO},
         true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const platform::CopyOutcome outcome = copyWith(row);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.failure.step, row.failure.step);
        EXPECT_EQ(outcome.failure.error, row.failure.error) << std::strerror(outcome.failure.error);
        EXPECT_EQ(folder.read("copy"), "the earlier copy");
        EXPECT_EQ(names(), (std::vector<std::string>{"copy", "source"})) << "no temporary file";
    }
}

// An early end means different things on the two ways: copy_file_range returning nothing is not
// taken as the end of the source, and the copy still completes, whereas the test above expects an
// early end of pread to fail it.
TEST_F(CopySystemCallsTest, ShortCountsAndRepeatableErrorsStillCopyEveryByte) {
    folder.write("source", bytes);
    const Row rows[] = {
        {"kernel copy moves half a chunk",
         {shortened(SystemCall::CopyFileRange, 1)},
         CopyStatus::Copied},
        {"kernel copy ends at once", {ending(SystemCall::CopyFileRange, 1)}, CopyStatus::Copied},
        {"kernel copy ends before the file's size",
         {ending(SystemCall::CopyFileRange, 2)},
         CopyStatus::Copied},
        {"kernel copy would block",
         {failing(SystemCall::CopyFileRange, 1, EAGAIN)},
         CopyStatus::Copied},
        {"kernel copy interrupted",
         {failing(SystemCall::CopyFileRange, 2, EINTR)},
         CopyStatus::Copied},
        {"kernel declines", {BUFFERED}, CopyStatus::Copied},
        {"buffered read short", {BUFFERED, shortened(SystemCall::Pread, 2)}, CopyStatus::Copied},
        {"buffered read would block",
         {BUFFERED, failing(SystemCall::Pread, 1, EAGAIN)},
         CopyStatus::Copied},
        {"buffered read interrupted",
         {BUFFERED, failing(SystemCall::Pread, 2, EINTR)},
         CopyStatus::Copied},
        {"buffered write short", {BUFFERED, shortened(SystemCall::Pwrite, 2)}, CopyStatus::Copied},
        {"buffered write interrupted",
         {BUFFERED, failing(SystemCall::Pwrite, 1, EINTR)},
         CopyStatus::Copied},
        {"the file system cannot tell where data begins",
         {failing(SystemCall::Lseek, 1, EINVAL)},
         CopyStatus::Copied},
        {"the file system cannot tell where a run of data ends",
         {failing(SystemCall::Lseek, 2, EIO)},
         CopyStatus::Copied},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        const platform::CopyOutcome outcome = copyWith(row);
        EXPECT_EQ(outcome.status, row.status);
        EXPECT_EQ(outcome.failure.step, WriteStep::None);
        // The strings are compared inside EXPECT_TRUE so that a mismatch prints the message
        // instead of several chunks of bytes.
        EXPECT_TRUE(folder.read("copy") == bytes) << "the copy differs from its source";
        EXPECT_EQ(names(), (std::vector<std::string>{"copy", "source"})) << "no temporary file";
    }
}

// The same bytes at the destination leave it as it is, but only when the compare read them all:
// one that could not proves nothing, and the copy is written; short counts and interruptions
// are read on.
TEST_F(CopySystemCallsTest, ACompareThatCannotReadBothFilesWritesTheCopy) {
    folder.write("source", bytes);
    // Opened: the source, then the destination to be compared. Read a piece at a time: the
    // source's, then the destination's.
    const Row rows[] = {
        {"the destination cannot be opened",
         {failing(SystemCall::Open, 2, EIO)},
         CopyStatus::Copied},
        {"the source's read fails", {failing(SystemCall::Pread, 1, EIO)}, CopyStatus::Copied},
        {"the destination's read fails", {failing(SystemCall::Pread, 2, EIO)}, CopyStatus::Copied},
        {"the destination's read ends early", {ending(SystemCall::Pread, 2)}, CopyStatus::Copied},
        {"the destination's read is short",
         {shortened(SystemCall::Pread, 2)},
         CopyStatus::Unchanged},
        {"the source's read is interrupted",
         {failing(SystemCall::Pread, 1, EINTR)},
         CopyStatus::Unchanged},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.label);
        // The destination must start with the source's own bytes for a compare to take place,
        // which is why this test does not use copyWith: that puts other bytes there.
        folder.write("copy", bytes);
        std::vector<std::unique_ptr<testsupport::ScopedSystemCallFault>> armed;
        for (const SystemCallFault &fault : row.faults)
            armed.push_back(std::make_unique<testsupport::ScopedSystemCallFault>(fault));
        const platform::CopyOutcome outcome =
            platform::copyWholeFile(folder.host("source"), folder.host("copy"));
        for (const auto &fault : armed)
            EXPECT_TRUE(fault->fired()) << "a fault the row armed was not reached";
        EXPECT_EQ(outcome.status, row.status);
        // The destination holds the same bytes whether it was written or left alone, so the status
        // and this count are what tell the two apart: the full size for a copy, 0 for an unchanged
        // file.
        EXPECT_EQ(outcome.bytesCopied, row.status == CopyStatus::Copied ? bytes.size() : 0u);
        EXPECT_TRUE(folder.read("copy") == bytes) << "the copy differs from its source";
        EXPECT_EQ(names(), (std::vector<std::string>{"copy", "source"})) << "no temporary file";
    }
}

// A copy told what stands at the destination does not look at the name again: it compares only
// a regular file of the source's size, opened at the name itself, and writes anything else.
TEST_F(CopySystemCallsTest, ACopyToldWhatStandsAtTheDestinationDoesNotLookAgain) {
    folder.write("source", bytes);
    folder.write("same", bytes);
    // In the last row the destination lacks the final 3 bytes and is seen at bytes.size() - 3.
    // That is its true size but not the source's, so the copy has to be written. In the second row
    // the same bytes do stand there, yet nothing was seen, so they are written over.
    const struct {
        const char *label;
        platform::DestinationSeen seen;
        const char *link; // the destination is a symlink to this file; a copy of source if none
        CopyStatus status;
        // Bytes the copy at the destination lacks at its end: the source grew by them since.
        std::size_t grownBy = 0;
    } rows[] = {
        {"seen as the source's size, the same bytes",
         {true, true, bytes.size(), {}},
         nullptr,
         CopyStatus::Unchanged},
        {"seen as nothing, the same bytes there since",
         {true, false, 0, {}},
         nullptr,
         CopyStatus::Copied},
        {"seen as another size", {true, true, bytes.size() + 1, {}}, nullptr, CopyStatus::Copied},
        {"seen as the source's size, a link to the same bytes there since",
         {true, true, bytes.size(), {}},
         "same",
         CopyStatus::Copied},
        {"seen as the size of an earlier copy, the source grown by a few bytes since",
         {true, true, bytes.size() - 3, {}},
         nullptr,
         CopyStatus::Copied,
         3},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        // The row before leaves a file under this name, and create_symlink fails on a name that
        // exists. In the first row there is nothing to remove, which is no error.
        std::filesystem::remove(folder.native() / "copy");
        if (row.link != nullptr)
            std::filesystem::create_symlink(folder.native() / row.link, folder.native() / "copy");
        else
            folder.write("copy", bytes.substr(0, bytes.size() - row.grownBy));
        // Unlike the faults in the other tests, these two are meant to stay unfired: they mark
        // whether the copy asked about the name by lstat or stat.
        testsupport::ScopedSystemCallFault lstat(failing(SystemCall::Lstat, 1, EIO));
        testsupport::ScopedSystemCallFault stat(failing(SystemCall::Stat, 1, EIO));

        EXPECT_EQ(
            platform::copyWholeFile(folder.host("source"), folder.host("copy"), row.seen).status,
            row.status);

        EXPECT_FALSE(lstat.fired()) << "the name was looked at again";
        EXPECT_FALSE(stat.fired()) << "the name was looked at again";
        // Reading through a link to "same" would give the right bytes as well, so the content
        // check alone could not show that the link was replaced by a file.
        EXPECT_FALSE(std::filesystem::is_symlink(folder.native() / "copy"));
        EXPECT_TRUE(folder.read("copy") == bytes);
    }
}

} // namespace
