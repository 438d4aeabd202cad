/*
 * Checks that a fault armed for the nth call of a platform operation makes that call report
 * failure and lets the calls before it through. A table pairs operations with small functions,
 * each called three times while the second call is armed, partly on readers and writers shared
 * between rows. Two further tests cover how an armed fault is taken back and how the levels of a
 * nested directory are counted.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>

#include "tests/support/scoped_fault.h"
#include "tests/support/temp_folder.h"

namespace {

class FaultInjectionTest : public ::testing::Test {
protected:
    testsupport::TempFolder folder;
};
using platform::BinaryFile;
using platform::Operation;

// Appends rather than using operator+ on a temporary: GCC 12 at -O3 reports a false -Wrestrict
// overlap for the inlined concatenation.
std::string numbered(const char *stem, int i) {
    std::string name(stem);
    name.append(std::to_string(i));
    return name;
}

// One way to reach an operation. The call number lets a row use another name or position for each
// call, and expected[0] belongs to call 1.
struct Case {
    const char *label;
    Operation op;
    // Makes call number 1, 2 or 3 of the operation; true when it succeeded.
    std::function<bool(int)> call;
    // With the second call armed to fail.
    std::array<bool, 3> expected;
};

// The second call fails; calls of other operations and later calls are untouched, except
// that a failed reader or writer stays failed.
TEST_F(FaultInjectionTest, TheArmedCallOfEachOperationReportsFailure) {
    folder.write("in.txt", "one\ntwo\nthree\n");
    for (const char *name : {"rm1", "rm2", "rm3"})
        folder.write(name, "x");
    const std::string in = folder.host("in.txt");

    // These four stay open across the rows that use them, and are opened before a fault is armed
    // so that opening them does not count. in.txt has three lines, one for each readLine call.
    platform::TextReader lineReader;
    ASSERT_TRUE(lineReader.open(in));
    BinaryFile byteReader;
    ASSERT_TRUE(byteReader.open(in, BinaryFile::Mode::Read));
    platform::TextWriter lineWriter;
    ASSERT_TRUE(lineWriter.open(folder.host("out.txt")));
    BinaryFile byteWriter;
    ASSERT_TRUE(byteWriter.open(folder.host("out.bin"), BinaryFile::Mode::Write));
    const auto each = [this](int i) { return folder.host(numbered("f", i)); };

    // The third value depends on what the call works with. A row that makes its own object starts
    // afresh and succeeds again; the shared lineReader, lineWriter and byteWriter remember the
    // failure, so their third call fails too. A single failed read, seek or tell leaves byteReader
    // usable, and the later rows on it rely on that.
    const Case cases[] = {
        {"text reader open",
         Operation::OpenRead,
         [&](int) {
             platform::TextReader r;
             return r.open(in) && r.isOpen();
         },
         {true, false, true}},
        {"binary open for reading",
         Operation::OpenRead,
         [&](int) {
             BinaryFile f;
             return f.open(in, BinaryFile::Mode::Read);
         },
         {true, false, true}},
        {"can open for reading",
         Operation::OpenRead,
         [&](int) { return platform::canOpenForReading(in); },
         {true, false, true}},
        {"text writer open",
         Operation::OpenWrite,
         [&](int i) {
             platform::TextWriter w;
             return w.open(each(i)) && w.isOpen();
         },
         {true, false, true}},
        {"binary open for writing",
         Operation::OpenWrite,
         [&](int i) {
             BinaryFile f;
             return f.open(each(i), BinaryFile::Mode::Write);
         },
         {true, false, true}},
        {"read line",
         Operation::Read,
         [&](int) {
             std::string line;
             bool nl = false;
             return lineReader.readLine(line, nl);
         },
         {true, false, false}},
        {"binary read",
         Operation::Read,
         [&](int) {
             char c = 0;
             return byteReader.read(&c, 1) == 1;
         },
         {true, false, true}},
        {"text write",
         Operation::Write,
         [&](int) { return lineWriter.write("x\n"); },
         {true, false, false}},
        {"binary write",
         Operation::Write,
         [&](int) { return byteWriter.write("x", 1); },
         {true, false, false}},
        {"short write",
         Operation::ShortWrite,
         [&](int i) {
             // The chain runs on to close(), so the row does not depend on whether the write or
             // the close reports the missing byte.
             BinaryFile f;
             return f.open(each(i), BinaryFile::Mode::Write) && f.write("xy", 2) && f.close();
         },
         {true, false, true}},
        {"putting a written file in place",
         Operation::Rename,
         [&](int i) {
             platform::TextWriter w;
             return w.open(each(i)) && w.write("x") && w.close();
         },
         {true, false, true}},
        {"seek",
         Operation::Seek,
         [&](int i) { return byteReader.seek(static_cast<unsigned>(i)); },
         {true, false, true}},
        {"tell",
         Operation::Seek,
         [&](int) { return byteReader.tell().has_value(); },
         {true, false, true}},
        {"text writer close",
         Operation::Close,
         [&](int i) {
             platform::TextWriter w;
             return w.open(each(i)) && w.close();
         },
         {true, false, true}},
        {"binary close",
         Operation::Close,
         [&](int i) {
             BinaryFile f;
             return f.open(each(i), BinaryFile::Mode::Write) && f.close();
         },
         {true, false, true}},
        {"make directory",
         Operation::MakeDirectory,
         [&](int i) { return platform::makeDirectory(folder.host(numbered("d", i))); },
         {true, false, true}},
        {"remove file",
         Operation::RemoveFile,
         [&](int i) { return platform::removeFile(folder.host(numbered("rm", i))); },
         {true, false, true}},
        {"reserve file",
         Operation::ReserveFile,
         [&](int) {
             return platform::reserveUniqueFile(platform::toHostPath(folder.native().string()),
                                                "zr_")
                 .has_value();
         },
         {true, false, true}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Armed anew for each row and disarmed at its end, so calls made by other rows do not
        // shift the count: call 2 is i = 2.
        const testsupport::ScopedFault fault(c.op, 2);
        for (int i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.call(i), c.expected[static_cast<std::size_t>(i - 1)]);
        }
        EXPECT_TRUE(fault.fired());
    }

    // The faults are gone, so these failures are the ones the shared objects remembered. The two
    // path checks show that a failing call did nothing: d2 was not made and rm2 was not removed.
    EXPECT_TRUE(lineReader.failed());
    EXPECT_FALSE(lineWriter.close());
    EXPECT_FALSE(byteWriter.close());
    EXPECT_FALSE(std::filesystem::exists(folder.native("d2")));
    EXPECT_TRUE(std::filesystem::exists(folder.native("rm2")));
}

TEST_F(FaultInjectionTest, ClearFaultsAndScopeEndsDisarm) {
    folder.write("f", "x");
    platform::failNthCall(Operation::OpenRead, 1);
    platform::clearFaults();
    EXPECT_TRUE(platform::canOpenForReading(folder.host("f")));
    {
        // Armed for the second call but given just one, so the fault is still waiting when the
        // scope ends.
        const testsupport::ScopedFault fault(Operation::OpenRead, 2);
        EXPECT_TRUE(platform::canOpenForReading(folder.host("f")));
        EXPECT_FALSE(fault.fired());
    }
    // Two calls, because a fault left armed could strike at either: the first if its count ran on
    // from 1, the second if it had started again.
    EXPECT_TRUE(platform::canOpenForReading(folder.host("f")));
    EXPECT_TRUE(platform::canOpenForReading(folder.host("f")));
    const testsupport::ScopedFault fault(Operation::OpenRead, 1);
    EXPECT_FALSE(platform::canOpenForReading(folder.host("f")));
    EXPECT_TRUE(fault.fired());
}

TEST_F(FaultInjectionTest, MakeDirectoriesCountsEachLevel) {
    // The temp folder's own levels exist already and are counted too.
    int existingLevels = 0;
    // Starts after the root, which is not a level to make. For a folder /tmp/t the count is 2, so
    // call 4 is armed: tmp, t and x go through and y fails.
    for (auto it = std::next(folder.native().begin()); it != folder.native().end(); ++it)
        ++existingLevels;
    const testsupport::ScopedFault fault(Operation::MakeDirectory, existingLevels + 2);
    EXPECT_FALSE(platform::makeDirectories(folder.host("x\\y\\z")));
    EXPECT_TRUE(fault.fired());
    // Made by the call before the failing one, and not taken back.
    EXPECT_TRUE(std::filesystem::is_directory(folder.native("x")));
    EXPECT_FALSE(std::filesystem::exists(folder.native("x/y")));
}

} // namespace
