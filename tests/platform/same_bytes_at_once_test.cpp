#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "platform/system_call_faults.h"
#include "tests/support/patterned_bytes.h"
#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::SystemCall;
using testsupport::failing;
using testsupport::patterned;
using testsupport::ScopedSystemCallFault;

constexpr std::size_t LIMIT = platform::SAME_BYTES_AT_ONCE;

// A pair as the test makes it: what stands at the destination, and the size the plan saw there.
struct Row {
    const char *label;
    std::size_t sourceSize;
    // Makes the destination from the source's bytes at its native path.
    void (*destination)(const std::string &bytes, const std::filesystem::path &at);
    bool same;
    // The size asked about is the destination's, as the plan saw it, rather than the source's.
    bool destinationSize = false;
};

void copyOf(const std::string &bytes, const std::filesystem::path &at) {
    testsupport::TempFolder::writeNative(at, bytes);
}
void oneByteOther(const std::string &bytes, const std::filesystem::path &at) {
    std::string other = bytes;
    other[other.size() / 2] = static_cast<char>(other[other.size() / 2] ^ 1);
    testsupport::TempFolder::writeNative(at, other);
}
void oneByteLonger(const std::string &bytes, const std::filesystem::path &at) {
    testsupport::TempFolder::writeNative(at, bytes + "x");
}
// The source's bytes but its last few: a source that grew by them since it was copied there.
void allButTheLastFewBytes(const std::string &bytes, const std::filesystem::path &at) {
    testsupport::TempFolder::writeNative(at, bytes.substr(0, bytes.size() - 3));
}
void nothing(const std::string &, const std::filesystem::path &) {}
void linkToACopy(const std::string &bytes, const std::filesystem::path &at) {
    const std::filesystem::path copy = at.string() + ".copy";
    testsupport::TempFolder::writeNative(copy, bytes);
    std::filesystem::create_symlink(copy, at);
}
void fifo(const std::string &, const std::filesystem::path &at) {
    ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
}
void folder(const std::string &, const std::filesystem::path &at) {
    std::filesystem::create_directory(at);
}

// Each row's source is source<N> and its destination destination<N>; the size asked about is the
// source's, as a plan that saw a file of that size at the destination asks, unless the row says
// the destination's.
const Row ROWS[] = {
    {"the same bytes", 1000, copyOf, true},
    {"the same bytes at the limit", LIMIT, copyOf, true},
    {"one byte other at the same size", 1000, oneByteOther, false},
    {"a destination one byte longer", 1000, oneByteLonger, false},
    {"a source grown by a few bytes past its earlier copy", 1000, allButTheLastFewBytes, false,
     true},
    {"a source at the limit grown by a few bytes past its earlier copy", LIMIT,
     allButTheLastFewBytes, false, true},
    {"no destination", 1000, nothing, false},
    {"a link to a file of the same bytes", 1000, linkToACopy, false},
    {"a FIFO", 1000, fifo, false},
    {"a folder", 1000, folder, false},
    {"empty files, never read this way", 0, copyOf, false},
    {"the same bytes above the limit, never read this way", LIMIT + 1, copyOf, false},
};

class SameBytesAtOnceTest : public ::testing::Test {
protected:
    // The rows' pairs, then many more of the same bytes, so that the pairs take several
    // submissions by their count and by their bytes.
    std::vector<platform::SameBytesPair> makePairs() {
        std::size_t index = 0;
        for (const Row &row : ROWS) {
            const std::string bytes = patterned(row.sourceSize);
            folder.write(name("source", index), bytes);
            row.destination(bytes, folder.native(name("destination", index)));
            ++index;
        }
        for (std::size_t extra = 0; extra < 200; ++extra, ++index) {
            const std::string bytes = patterned(extra % 2 == 0 ? 100 + extra : LIMIT / 2);
            folder.write(name("source", index), bytes);
            folder.write(name("destination", index), bytes);
        }
        for (std::size_t at = 0; at < index; ++at) {
            hostPaths.push_back(folder.host(name("source", at)));
            hostPaths.push_back(folder.host(name("destination", at)));
        }
        std::vector<platform::SameBytesPair> pairs;
        for (std::size_t at = 0; at < index; ++at) {
            const bool ofDestination = at < std::size(ROWS) && ROWS[at].destinationSize;
            const auto size = std::filesystem::file_size(
                folder.native(name(ofDestination ? "destination" : "source", at)));
            pairs.push_back({hostPaths[2 * at], hostPaths[2 * at + 1], size});
        }
        return pairs;
    }

    static std::string name(const char *side, std::size_t index) {
        return side + std::to_string(index);
    }

    testsupport::TempFolder folder;
    std::vector<std::string> hostPaths;
};

TEST_F(SameBytesAtOnceTest, OnlyFilesThatHoldTheSameBytesAtTheNameItselfAreSeenSame) {
    const std::vector<platform::SameBytesPair> pairs = makePairs();
    const std::vector<bool> same = platform::seenSameBytes(pairs);
    ASSERT_EQ(same.size(), pairs.size());
    if (!same[0])
        GTEST_SKIP() << "the kernel here takes no submission queue";
    std::size_t index = 0;
    for (const Row &row : ROWS) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(same[index++], row.same);
    }
    for (; index < pairs.size(); ++index) {
        SCOPED_TRACE("extra pair " + std::to_string(index));
        EXPECT_TRUE(same[index]);
    }
}

// Without a submission queue nothing is seen same, and the kernel is not asked again on that
// thread; with a read fault armed, the pairs are left to the caller's compare, where it is met.
TEST_F(SameBytesAtOnceTest, WhatCannotBeReadAtOnceIsLeftToTheCaller) {
    const std::vector<platform::SameBytesPair> pairs = makePairs();
    std::thread([&pairs] {
        {
            const ScopedSystemCallFault refused(failing(SystemCall::RingSetUp, 1, ENOSYS));
            EXPECT_EQ(platform::seenSameBytes(pairs), std::vector<bool>(pairs.size(), false));
            EXPECT_TRUE(refused.fired());
        }
        const ScopedSystemCallFault notAskedAgain(failing(SystemCall::RingSetUp, 1, ENOSYS));
        EXPECT_EQ(platform::seenSameBytes(pairs), std::vector<bool>(pairs.size(), false));
        EXPECT_FALSE(notAskedAgain.fired());
    }).join();
    for (const SystemCall call :
         {SystemCall::Open, SystemCall::Read, SystemCall::Pread, SystemCall::Close}) {
        const ScopedSystemCallFault armed(failing(call, 1, EIO));
        EXPECT_EQ(platform::seenSameBytes(pairs), std::vector<bool>(pairs.size(), false));
        EXPECT_FALSE(armed.fired());
    }
}

} // namespace
