// What a text reader does with what the system itself returns: a stream that cannot be made,
// and a read that fails at the start or part-way through the file.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::SystemCall;
using testsupport::failing;
using testsupport::SystemCallFault;

constexpr int LINES = 5000; // far more than one of the stream's refills

std::string numberedLines() {
    std::string text;
    for (int line = 0; line < LINES; ++line)
        text += "line " + std::to_string(line) + "\n";
    return text;
}

TEST(TextReaderSystemCalls, AFileThatCannotBeStreamedIsNotOpened) {
    testsupport::TempFolder folder;
    folder.write("in.txt", "a line\n");
    const struct {
        const char *label;
        SystemCallFault fault;
    } rows[] = {
        {"cannot be made blocking", failing(SystemCall::Fcntl, 1, EBADF)},
        {"no stream can be made", failing(SystemCall::Fdopen, 1, ENOMEM)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        const testsupport::ScopedSystemCallFault fault(row.fault);
        platform::TextReader reader;
        EXPECT_FALSE(reader.open(folder.host("in.txt")));
        EXPECT_TRUE(fault.fired());
    }
}

// A read error is a failure, never the end of the file: what was read before it is all the
// reader hands out.
TEST(TextReaderSystemCalls, AReadErrorFailsTheReaderWhereverItComes) {
    testsupport::TempFolder folder;
    folder.write("in.txt", numberedLines());
    using Next = std::function<bool(platform::TextReader &, std::string &)>;
    const struct {
        const char *label;
        Next next;
    } readers[] = {
        {"by lines",
         [](platform::TextReader &reader, std::string &text) {
             bool newline = false;
             return reader.readLine(text, newline);
         }},
        {"by pieces",
         [](platform::TextReader &reader, std::string &text) { return reader.readPiece(text, 3); }},
    };
    for (const auto &way : readers) {
        for (const int failingRead : {1, 2}) {
            SCOPED_TRACE(std::string(way.label) + ", read " + std::to_string(failingRead));
            platform::TextReader reader;
            ASSERT_TRUE(reader.open(folder.host("in.txt")));
            const testsupport::ScopedSystemCallFault fault(
                failing(SystemCall::Read, failingRead, EIO));
            std::string text;
            std::string all;
            while (way.next(reader, text))
                all += text;
            EXPECT_TRUE(fault.fired());
            EXPECT_TRUE(reader.failed());
            EXPECT_TRUE(text.empty()) << "no partial line or piece at the failure";
            EXPECT_LT(all.size(), numberedLines().size());
        }
    }
}

} // namespace
