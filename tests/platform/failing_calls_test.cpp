/*
 * Checks that the platform's file operations turn a failing system call into a failed result, and
 * that the failure lasts as long as it should and no longer. The main test walks a table: a row's
 * operation is called three times with a fault armed around the second call, and the results are
 * compared with the row's expectations. Some rows share readers and writers opened before the
 * table, so a failure that sticks shows in the third call. The other tests cover how an armed
 * fault counts and is disarmed, and how makeDirectories behaves when one level fails.
 */
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

class FailingCallsTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};
using platform::BinaryFile;
using platform::SystemCall;
using testsupport::failing;
using testsupport::shortened;
using testsupport::SystemCallFault;

// As much as a binary file's buffer holds and more than a stream's, so that each call below
// reads or writes through the system.
constexpr std::size_t LARGE = std::size_t{64} << 10;

// Appends rather than using operator+ on a temporary: GCC 12 at -O3 reports a false -Wrestrict
// overlap for the inlined concatenation.
std::string numbered(const char *stem, int i) {
    std::string name(stem);
    name.append(std::to_string(i));
    return name;
}

// The call number is passed in so that rows which create or remove something can use a different
// name each time; rows that work on a shared reader or writer mostly ignore it.
struct Case {
    const char *label;
    // The system call under the operation that fails on the operation's second call; none
    // where the operation makes no system call and fails only on what it is given.
    std::optional<SystemCallFault> fault;
    // Makes call number 1, 2 or 3 of the operation; true when it succeeded.
    std::function<bool(int)> call;
    // With the second call failing.
    std::array<bool, 3> expected;
};

// The second call fails; calls of other operations and later calls are untouched, except
// that a failed reader or writer stays failed.
TEST_F(FailingCallsTest, AFailingSystemCallUnderEachOperationReportsFailure) {
    folder.write("in.txt", "one\ntwo\nthree\n");
    const std::string longLine(LARGE, 'l');
    // Three lines of 65536 bytes, one for each readLine call. With short lines the first read
    // would buffer all three, and the fault armed for the second call would never fire.
    folder.write("lines.txt", longLine + "\n" + longLine + "\n" + longLine + "\n");
    // Three full blocks, so the third read still finds 65536 bytes whether or not the failed
    // second read moved the position.
    folder.write("in.bin", std::string(3 * LARGE, 'b'));
    for (const char *name : {"rm1", "rm2", "rm3"})
        folder.write(name, "x");
    const std::string in = folder.host("in.txt");
    const std::string bytes(LARGE, 'w');

    // These four stay open for the whole table and the lambdas hold them by reference, so they
    // must outlive the loop. They are opened before a fault is armed, which leaves their own opens
    // out of the count.
    platform::TextReader lineReader;
    ASSERT_TRUE(lineReader.open(folder.host("lines.txt")));
    BinaryFile byteReader;
    ASSERT_TRUE(byteReader.open(folder.host("in.bin"), BinaryFile::Mode::Read));
    platform::TextWriter lineWriter;
    ASSERT_TRUE(lineWriter.open(folder.host("out.txt")));
    BinaryFile byteWriter;
    ASSERT_TRUE(byteWriter.open(folder.host("out.bin"), BinaryFile::Mode::Write));
    // Gives f1, f2 or f3. Several rows use the same three names, so a later row may open a path
    // that an earlier one has already written.
    const auto each = [this](int i) { return folder.host(numbered("f", i)); };

    const Case cases[] = {
        {"text reader open",
         failing(SystemCall::Open, 1, EIO),
         [&](int) {
             platform::TextReader r;
             return r.open(in) && r.isOpen();
         },
         {true, false, true}},
        {"binary open for reading",
         failing(SystemCall::Open, 1, EIO),
         [&](int) {
             BinaryFile f;
             return f.open(in, BinaryFile::Mode::Read);
         },
         {true, false, true}},
        {"can open for reading",
         failing(SystemCall::Open, 1, EIO),
         [&](int) { return platform::canOpenForReading(in); },
         {true, false, true}},
        {"text writer open",
         failing(SystemCall::Open, 1, EIO),
         [&](int i) {
             platform::TextWriter w;
             return w.open(each(i)) && w.isOpen();
         },
         {true, false, true}},
        {"binary open for writing",
         failing(SystemCall::Open, 1, EIO),
         [&](int i) {
             BinaryFile f;
             return f.open(each(i), BinaryFile::Mode::Write);
         },
         {true, false, true}},
        {"read line",
         failing(SystemCall::Read, 1, EIO),
         [&](int) {
             std::string line;
             bool nl = false;
             // Expected true, false, false: the third call has no fault armed, yet the reader
             // still refuses because of the second.
             return lineReader.readLine(line, nl);
         },
         {true, false, false}},
        {"binary read",
         failing(SystemCall::Pread, 1, EIO),
         [&](int) {
             std::string read(LARGE, '\0');
             // Unlike readLine, a failed binary read does not stick, so the third call must
             // deliver the full count again.
             return byteReader.read(read.data(), LARGE) == LARGE;
         },
         {true, false, true}},
        {"text write",
         failing(SystemCall::Fwrite, 1, EIO),
         [&](int) { return lineWriter.write("x\n"); },
         {true, false, false}},
        {"binary write",
         failing(SystemCall::Pwrite, 1, EIO),
         [&](int) { return byteWriter.write(bytes.data(), bytes.size()); },
         {true, false, false}},
        {"short write",
         shortened(SystemCall::Pwrite, 1, ENOSPC),
         [&](int i) {
             BinaryFile f;
             // The two bytes may wait in the buffer until close, so the steps are chained: the row
             // sees the short write whichever of them reports it.
             return f.open(each(i), BinaryFile::Mode::Write) && f.write("xy", 2) && f.close();
         },
         {true, false, true}},
        {"putting a written file in place",
         failing(SystemCall::Linkat, 1, EIO),
         [&](int i) {
             platform::TextWriter w;
             return w.open(each(i)) && w.write("x") && w.close();
         },
         {true, false, true}},
        {"seek past the largest offset a file can have",
         std::nullopt,
         [&](int i) {
             // Call 2 asks for the largest 64-bit value, which no signed file offset can hold, so
             // the refusal needs no fault. Calls 1 and 3 seek to offsets 1 and 3, showing that the
             // refusal does not stick.
             return byteReader.seek(i == 2 ? std::numeric_limits<std::uint64_t>::max()
                                           : static_cast<unsigned>(i));
         },
         {true, false, true}},
        {"text writer close",
         failing(SystemCall::Fclose, 1, EIO),
         [&](int i) {
             platform::TextWriter w;
             return w.open(each(i)) && w.close();
         },
         {true, false, true}},
        {"binary close",
         failing(SystemCall::Close, 1, EIO),
         [&](int i) {
             BinaryFile f;
             return f.open(each(i), BinaryFile::Mode::Write) && f.close();
         },
         {true, false, true}},
        {"make directory",
         failing(SystemCall::Mkdir, 1, EIO),
         [&](int i) { return platform::makeDirectory(folder.host(numbered("d", i))); },
         {true, false, true}},
        {"remove file",
         failing(SystemCall::Unlink, 1, EIO),
         [&](int i) { return platform::removeFile(folder.host(numbered("rm", i))); },
         {true, false, true}},
        {"reserve file",
         failing(SystemCall::Open, 1, EIO),
         [&](int) {
             return platform::reserveUniqueFile(platform::toHostPath(folder.native().string()),
                                                "zr_")
                 .has_value();
         },
         {true, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            std::optional<testsupport::ScopedSystemCallFault> fault;
            // The fault lives for one iteration. Its destructor disarms it before call 3, so a
            // failure there comes from the object's own state.
            if (i == 2 && c.fault)
                fault.emplace(*c.fault);
            EXPECT_EQ(c.call(i), c.expected[static_cast<std::size_t>(i - 1)]);
            // Without this, a second call that failed for some other reason, or never reached the
            // intended system call, would still pass.
            EXPECT_TRUE(!fault || fault->fired());
        }
    }

    EXPECT_TRUE(lineReader.failed());
    // No fault is armed any more: close reports the write that failed earlier, so a caller who
    // checks close alone still learns of it.
    EXPECT_FALSE(lineWriter.close());
    EXPECT_FALSE(byteWriter.close());
    // The faulted calls must have had no effect: the second directory was not made and the second
    // file was not removed.
    EXPECT_FALSE(std::filesystem::exists(folder.native("d2")));
    EXPECT_TRUE(std::filesystem::exists(folder.native("rm2")));
}

TEST_F(FailingCallsTest, DisarmingAndScopeEndsDisarm) {
    folder.write("f", "x");
    platform::failNthSystemCall(SystemCall::Open, 1, EIO);
    // A count of 0 disarms what the line before armed, so the next open goes through.
    platform::failNthSystemCall(SystemCall::Open, 0, 0);
    EXPECT_TRUE(platform::canOpenForReading(folder.host("f")));
    {
        // Armed for the second open, but one check makes just one, so the fault is still pending
        // when the scope ends.
        const testsupport::ScopedSystemCallFault fault(failing(SystemCall::Open, 2, EIO));
        EXPECT_TRUE(platform::canOpenForReading(folder.host("f")));
        EXPECT_FALSE(fault.fired());
    }
    // Two opens, because a leftover fault could strike at either: at the first if the old count
    // went on, at the second if it began again.
    EXPECT_TRUE(platform::canOpenForReading(folder.host("f")));
    EXPECT_TRUE(platform::canOpenForReading(folder.host("f")));
    const testsupport::ScopedSystemCallFault fault(failing(SystemCall::Open, 1, EIO));
    EXPECT_FALSE(platform::canOpenForReading(folder.host("f")));
    EXPECT_TRUE(fault.fired());
}

TEST_F(FailingCallsTest, MakeDirectoriesCountsEachLevel) {
    // The temp folder's own levels exist already and are counted too.
    int existingLevels = 0;
    // Starts after the root, which is not a level to make. For a folder /tmp/t the parts are "/",
    // "tmp" and "t", giving 2.
    for (auto it = std::next(folder.native().begin()); it != folder.native().end(); ++it)
        ++existingLevels;
    // Two past the existing levels is y: with 2 existing, x is the third mkdir and y the fourth,
    // which fails.
    const testsupport::ScopedSystemCallFault fault(
        failing(SystemCall::Mkdir, existingLevels + 2, EIO));
    EXPECT_FALSE(platform::makeDirectories(folder.host("x\\y\\z")));
    EXPECT_TRUE(fault.fired());
    // Levels made before the failure stay; makeDirectories does not undo x when y fails.
    EXPECT_TRUE(std::filesystem::is_directory(folder.native("x")));
    EXPECT_FALSE(std::filesystem::exists(folder.native("x/y")));
}

} // namespace
