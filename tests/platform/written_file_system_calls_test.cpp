// What written files do with what the system itself returns: a stream that cannot be made or
// flushed, a close that fails, a name that cannot be given, every temporary name taken. Either
// the file lands whole or the destination is as it was, and no temporary file is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::SystemCall;
using platform::WrittenFileWay;
using testsupport::ending;
using testsupport::failing;
using testsupport::shortened;
using testsupport::SystemCallFault;

// Attempts at a temporary name before a write gives up on a folder (unique_names.cpp).
constexpr int CLAIM_ATTEMPTS = 1000;

// Bytes of the file that stands at the destination before a write; a failed write must leave
// exactly these.
constexpr std::string_view EARLIER = "the earlier file";

class WrittenFileSystemCallsTest : public ::testing::Test {
protected:
    // The order of directory_iterator is unspecified, hence the sort. It lists names that start
    // with a dot too, so a hidden temporary file would show.
    std::vector<std::string> namesInOut() const {
        std::vector<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder.native("out")))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // The destination's folder holds the earlier file, or nothing, as before the write.
    void expectAsBefore(bool earlier) const {
        if (earlier) {
            EXPECT_EQ(folder.read("out/dest"), EARLIER);
            EXPECT_EQ(namesInOut(), std::vector<std::string>{"dest"}) << "no temporary file";
        } else {
            EXPECT_EQ(namesInOut(), std::vector<std::string>{}) << "nothing half-written";
        }
    }

    // Empties out, then puts the earlier file there when asked.
    void prepare(bool earlier) const {
        // remove_all reports no error for a folder that is not there, so the first row goes the
        // same way as the later ones.
        std::filesystem::remove_all(folder.native("out"));
        std::filesystem::create_directories(folder.native("out"));
        if (earlier)
            folder.write("out/dest", EARLIER);
    }

    testsupport::TempFolder folder;
};

// Each row breaks one call of the stream and names the step the failure is booked under. A flush
// or close that fails counts as Land rather than Write, since the writer lands the file in its
// close.
TEST_F(WrittenFileSystemCallsTest, ATextFileWhoseStreamFailsNeverLands) {
    const struct {
        const char *label;
        SystemCallFault fault;
        // False when open itself meets the fault; write and close are then skipped, and failure()
        // must already hold the reason.
        bool opens;
        platform::WriteFailure failure; // where and why, the system's reason
    } rows[] = {
        {"no stream can be made",
         failing(SystemCall::Fdopen, 1, ENOMEM),
         false,
         {platform::WriteStep::Create, ENOMEM}},
        {"the stream's write fails",
         failing(SystemCall::Fwrite, 1, EIO),
         true,
         {platform::WriteStep::Write, EIO}},
        {"the stream writes half",
         shortened(SystemCall::Fwrite, 1),
         true,
         {platform::WriteStep::Write, ENOSPC}},
        {"the flush before landing fails",
         failing(SystemCall::Fflush, 1, ENOSPC),
         true,
         {platform::WriteStep::Land, ENOSPC}},
        {"the stream cannot be closed",
         failing(SystemCall::Fclose, 1, EIO),
         true,
         {platform::WriteStep::Land, EIO}},
    };
    for (const bool earlier : {true, false}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.label) + (earlier ? ", over a file" : ", a free name"));
            prepare(earlier);
            const testsupport::ScopedSystemCallFault fault(row.fault);
            platform::TextWriter writer;
            EXPECT_EQ(writer.open(folder.host("out\\dest")), row.opens);
            if (row.opens) {
                // The result is not looked at here: whether the error shows now or later, close
                // has to report it.
                writer.write("a line\n");
                EXPECT_FALSE(writer.close());
            }
            EXPECT_EQ(writer.failure().step, row.failure.step);
            EXPECT_EQ(writer.failure().error, row.failure.error);
            EXPECT_TRUE(fault.fired());
            // The writer is still alive here, so the failed open or close must have cleaned up
            // without help from the destructor.
            expectAsBefore(earlier);
        }
    }
}

TEST_F(WrittenFileSystemCallsTest, AFileThatCannotBeNamedNeverLands) {
    // The number of the faulted call picks the naming that is refused. Beside an earlier file, the
    // first linkat of an unnamed file finds the destination taken and the second tries a temporary
    // name, so with CLAIM_ATTEMPTS at 1000, calls 2 to 1001 give EEXIST. A named file takes its
    // temporary name at open, so there it is calls 1 to 1000.
    const struct {
        const char *label;
        WrittenFileWay way;
        SystemCallFault fault;
        bool earlier;
        std::errc error;
    } rows[] = {
        {"the folder refuses a new file", WrittenFileWay::Probed,
         failing(SystemCall::Open, 1, EACCES), true, std::errc::permission_denied},
        {"the unnamed file cannot be named", WrittenFileWay::UnnamedLinkedThroughProc,
         failing(SystemCall::Linkat, 1, EIO), false, std::errc::io_error},
        {"the unnamed file cannot be named beside a file", WrittenFileWay::UnnamedLinkedThroughProc,
         failing(SystemCall::Linkat, 2, ENOSPC), true, std::errc::no_space_on_device},
        {"every temporary name beside the file is taken", WrittenFileWay::UnnamedLinkedThroughProc,
         failing(SystemCall::Linkat, 2, EEXIST, CLAIM_ATTEMPTS), true, std::errc::file_exists},
        {"every temporary name is taken", WrittenFileWay::Named,
         failing(SystemCall::Open, 1, EEXIST, CLAIM_ATTEMPTS), true, std::errc::file_exists},
        {"the temporary name cannot be renamed", WrittenFileWay::Named,
         failing(SystemCall::Rename, 1, EIO), true, std::errc::io_error},
        {"the named file cannot be closed", WrittenFileWay::Named,
         failing(SystemCall::Close, 1, EIO), false, std::errc::io_error},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        prepare(row.earlier);
        const testsupport::ScopedWrittenFileWay way(row.way);
        const testsupport::ScopedSystemCallFault fault(row.fault);
        std::error_code error;
        platform::WrittenFile file = platform::WrittenFile::create(folder.host("out\\dest"), error);
        // A file that create could not make is not landed, so error keeps the failure of whichever
        // step met it first.
        if (!error)
            error = file.land();
        EXPECT_TRUE(fault.fired());
        EXPECT_EQ(error, row.error);
        expectAsBefore(row.earlier);
    }
}

TEST_F(WrittenFileSystemCallsTest, AFileSystemWithoutUnnamedFilesGetsANamedOne) {
    prepare(true);
    // The first open asks for an unnamed file, and EOPNOTSUPP is the system's answer where the
    // file system has none. Only that call is refused, so the open under a temporary name goes
    // through and the write succeeds.
    const testsupport::ScopedSystemCallFault fault(failing(SystemCall::Open, 1, EOPNOTSUPP));
    EXPECT_EQ(platform::writeWholeFile(folder.host("out\\dest"), "new", 3), 0);
    EXPECT_TRUE(fault.fired());
    EXPECT_EQ(folder.read("out/dest"), "new");
    EXPECT_EQ(namesInOut(), std::vector<std::string>{"dest"});
}

// A kernel that keeps naming by descriptor to privileged processes refuses it at the first
// landing; the file is named through /proc instead, and the refusal is kept for the files after
// it. Another failure tells nothing about the kernel and fails that landing alone.
TEST_F(WrittenFileSystemCallsTest, AKernelThatRefusesNamingByDescriptorIsAskedOnce) {
    // With EPERM or ENOENT first, the first file is named through /proc and returns 0. The second
    // then goes straight to /proc, so its first linkat is already the fallback, and EPERM there is
    // final. With EIO first, nothing is learnt: the second file still tries its descriptor, is
    // refused with EPERM, and lands through /proc with 0.
    const struct {
        const char *label;
        int firstError;
        int firstResult;
        int secondResult; // with the next landing's first linkat refused as EPERM
    } rows[] = {
        {"refused as EPERM", EPERM, 0, EPERM},
        {"refused as ENOENT", ENOENT, 0, EPERM},
        {"a disk error", EIO, EIO, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        prepare(false);
        // Spans both writes of a row, so the second sees what the first learnt, and is made anew
        // for each row: the disk error row needs a kernel not yet known to refuse.
        const testsupport::ScopedWrittenFileWay probed(WrittenFileWay::Probed);
        {
            const testsupport::ScopedSystemCallFault fault(
                failing(SystemCall::Linkat, 1, row.firstError));
            EXPECT_EQ(platform::writeWholeFile(folder.host("out\\first"), "1", 1), row.firstResult);
            EXPECT_TRUE(fault.fired());
        }
        const testsupport::ScopedSystemCallFault fault(failing(SystemCall::Linkat, 1, EPERM));
        EXPECT_EQ(platform::writeWholeFile(folder.host("out\\second"), "2", 1), row.secondResult);
        EXPECT_TRUE(fault.fired());
        EXPECT_EQ(folder.exists("out/first"), row.firstResult == 0);
        EXPECT_EQ(folder.exists("out/second"), row.secondResult == 0);
    }
}

TEST_F(WrittenFileSystemCallsTest, AWholeFileTellsWhyItsWriteFailed) {
    const std::string bytes(100000, 'x');
    // A write that returns 0 sets no errno, so it is reported as EIO. A short or interrupted write
    // is no failure: the remaining bytes, or the same ones again, go out in a later call and the
    // result is 0.
    const struct {
        const char *label;
        SystemCallFault fault;
        int error;
    } rows[] = {
        {"the disk is full", failing(SystemCall::Write, 1, ENOSPC), ENOSPC},
        {"a write lands nothing", ending(SystemCall::Write, 1), EIO},
        {"a write lands half", shortened(SystemCall::Write, 1), 0},
        {"a write is interrupted", failing(SystemCall::Write, 1, EINTR), 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        prepare(true);
        const testsupport::ScopedSystemCallFault fault(row.fault);
        EXPECT_EQ(platform::writeWholeFile(folder.host("out\\dest"), bytes.data(), bytes.size()),
                  row.error);
        EXPECT_TRUE(fault.fired());
        // Compared inside EXPECT_TRUE, so a mismatch does not print 100000 bytes.
        EXPECT_TRUE(folder.read("out/dest") == (row.error == 0 ? bytes : std::string(EARLIER)));
        EXPECT_EQ(namesInOut(), std::vector<std::string>{"dest"}) << "no temporary file";
    }
}

} // namespace
