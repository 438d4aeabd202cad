// What a binary file does with what the system itself returns: pread and pwrite failing, moving
// fewer bytes than asked, or meeting an end before the file's size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::BinaryFile;
using platform::SystemCall;
using platform::WriteFailure;
using platform::WriteStep;
using testsupport::ending;
using testsupport::failing;
using testsupport::shortened;
using testsupport::SystemCallFault;

// Past two of the file's 64 KiB buffers, so that the second refill and the second flush are
// calls a row can reach.
constexpr std::size_t SIZE = 2 * 64 * 1024 + 10;

// The i / 251 term keeps the pattern from repeating every 256 bytes, so a buffer read or written
// at the wrong place shows up. With i * 7 alone, byte 65536 would equal byte 0; with the term it
// is 261 & 0xFF = 5.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

std::vector<std::string> namesIn(const std::filesystem::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(BinaryFileSystemCalls, ReadingTellsAFailureAndACutFromAShortRead) {
    testsupport::TempFolder folder;
    const std::string bytes = patterned(SIZE);
    folder.write("in.bin", bytes);
    const struct {
        const char *label;
        SystemCallFault fault;
        bool failed;
        bool changed;
        bool cut;             // fewer bytes handed out than the file holds
        WriteFailure failure; // where and why, the system's reason (none for a change)
    } rows[] = {
        {"second refill fails with EIO",
         failing(SystemCall::Pread, 2, EIO),
         true,
         false,
         true,
         {WriteStep::Read, EIO}},
        {"first refill fails with EIO",
         failing(SystemCall::Pread, 1, EIO),
         true,
         false,
         true,
         {WriteStep::Read, EIO}},
        {"the file ends before its size",
         ending(SystemCall::Pread, 2),
         true,
         true,
         true,
         {WriteStep::Read, 0}},
        {"a refill reads half", shortened(SystemCall::Pread, 1), false, false, false, {}},
        {"a refill would block", failing(SystemCall::Pread, 1, EAGAIN), false, false, false, {}},
        {"a refill is interrupted", failing(SystemCall::Pread, 2, EINTR), false, false, false, {}},
        {"the file cannot be checked at its end",
         failing(SystemCall::Fstat, 1, EIO),
         true,
         true,
         false,
         {WriteStep::Read, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        BinaryFile in;
        ASSERT_TRUE(in.open(folder.host("in.bin"), BinaryFile::Mode::Read));
        std::string read(SIZE, '\0');
        std::size_t got = 0;
        {
            const testsupport::ScopedSystemCallFault fault(row.fault);
            got = in.read(read.data(), read.size());
            EXPECT_TRUE(fault.fired());
        }
        EXPECT_EQ(in.failed(), row.failed);
        EXPECT_EQ(in.changed(), row.changed);
        EXPECT_EQ(in.close(), !row.failed);
        EXPECT_EQ(in.failure().step, row.failure.step);
        EXPECT_EQ(in.failure().error, row.failure.error);
        if (row.cut) {
            EXPECT_LT(got, SIZE) << "what was not read is not handed out";
        } else {
            EXPECT_EQ(got, SIZE);
            EXPECT_TRUE(read == bytes) << "what was read differs from the file";
        }
    }
}

TEST(BinaryFileSystemCalls, AWriteThatFailsLeavesTheEarlierFile) {
    testsupport::TempFolder folder;
    const std::string bytes = patterned(SIZE);
    const struct {
        const char *label;
        SystemCallFault fault;
        bool lands;
        WriteFailure failure; // where and why, the system's reason
    } rows[] = {
        {"first flush fails with ENOSPC",
         failing(SystemCall::Pwrite, 1, ENOSPC),
         false,
         {WriteStep::Write, ENOSPC}},
        {"last flush fails with EIO",
         failing(SystemCall::Pwrite, 3, EIO),
         false,
         {WriteStep::Write, EIO}},
        {"a flush writes nothing",
         ending(SystemCall::Pwrite, 2),
         false,
         {WriteStep::Write, ENOSPC}},
        {"the file cannot be closed",
         failing(SystemCall::Close, 1, EIO),
         false,
         {WriteStep::Land, EIO}},
        {"a flush writes half", shortened(SystemCall::Pwrite, 1), true, {}},
        {"a flush is interrupted", failing(SystemCall::Pwrite, 2, EINTR), true, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        folder.write("out/file.bin", "the earlier file");
        const testsupport::ScopedSystemCallFault fault(row.fault);
        BinaryFile out;
        ASSERT_TRUE(out.open(folder.host("out\\file.bin"), BinaryFile::Mode::Write));
        // In pieces smaller than the buffer, so that the bytes leave by the buffer's flushes.
        for (std::size_t at = 0; at < SIZE; at += 1000)
            out.write(bytes.data() + at, std::min<std::size_t>(1000, SIZE - at));
        EXPECT_EQ(out.close(), row.lands);
        EXPECT_EQ(out.landed(), row.lands);
        if (row.lands) {
            EXPECT_EQ(out.bytesWritten(), SIZE);
        }
        EXPECT_EQ(out.failure().step, row.failure.step);
        EXPECT_EQ(out.failure().error, row.failure.error);
        EXPECT_TRUE(fault.fired());
        EXPECT_TRUE(folder.read("out/file.bin") == (row.lands ? bytes : "the earlier file"));
        EXPECT_EQ(namesIn(folder.native("out")), std::vector<std::string>{"file.bin"})
            << "no temporary file";
    }
}

// Bytes written over a regular file the caller saw there are compared with it before any file is
// begun. A compare that cannot read the destination proves nothing: the file is written and
// lands; one that reads it in short counts or after an interruption still finds it the same and
// begins nothing.
TEST(BinaryFileSystemCalls, ACompareThatCannotReadTheDestinationWritesTheFile) {
    const std::string bytes = "FORM small object";
    const struct {
        const char *label;
        SystemCallFault fault;
        bool replaced;
    } rows[] = {
        {"the destination cannot be opened", failing(SystemCall::Open, 1, EIO), true},
        {"its read fails", failing(SystemCall::Pread, 1, EIO), true},
        {"its read ends at once", ending(SystemCall::Pread, 1), true},
        {"its read is short", shortened(SystemCall::Pread, 1), false},
        {"its read is interrupted", failing(SystemCall::Pread, 1, EINTR), false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        testsupport::TempFolder folder;
        const std::string destination = folder.write("out.bin", bytes);
        const std::filesystem::path before = folder.native("out.bin");
        const auto identity = [&before] {
            struct stat info {};
            EXPECT_EQ(::stat(before.c_str(), &info), 0);
            return info.st_ino;
        };
        const ino_t earlier = identity();
        BinaryFile out;
        ASSERT_TRUE(out.open(folder.host("out.bin"), BinaryFile::Mode::Write,
                             {true, true, bytes.size(), {}}));
        EXPECT_TRUE(out.write(bytes.data(), bytes.size()));
        {
            const testsupport::ScopedSystemCallFault fault(row.fault);
            EXPECT_TRUE(out.close());
            EXPECT_TRUE(fault.fired());
        }
        EXPECT_EQ(out.landed(), row.replaced);
        EXPECT_EQ(identity() != earlier, row.replaced);
        EXPECT_EQ(folder.read("out.bin"), bytes);
        EXPECT_EQ(namesIn(folder.native()), std::vector<std::string>{"out.bin"});
    }
}

} // namespace
