#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/support/rewrite_in_place.h"
#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::BinaryFile;

// Sizes around the file's own buffer (64 KiB), where a window logic goes wrong if it does.
constexpr std::size_t KIB = 1024;
constexpr std::size_t SIZES[] = {1, 4, 7, 4 * KIB, 64 * KIB - 1, 64 * KIB, 64 * KIB + 1, 150 * KIB};

std::string pattern(std::size_t size, std::mt19937 &random) {
    std::string bytes(size, '\0');
    for (char &byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

// Writes at random positions (back into what was written, at its end, past it), in sizes on
// both sides of the buffer, land exactly as the same writes into a string do; holes read as
// zeros.
TEST(BinaryFileTest, SeeksAndWritesLandAsOnAStringOfTheSameBytes) {
    testsupport::TempFolder folder;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        std::string model;
        BinaryFile out;
        ASSERT_TRUE(out.open(folder.host("model.bin"), BinaryFile::Mode::Write));
        for (int step = 0; step < 30; ++step) {
            const std::size_t size = SIZES[random() % std::size(SIZES)];
            std::uint64_t at = model.size();
            switch (random() % 4) {
            case 0: at = model.empty() ? 0 : random() % model.size(); break; // back, to patch
            case 1: at = model.size() + random() % 100; break;               // past the end
            default: break;                                                  // at the end
            }
            const std::string bytes = pattern(size, random);
            ASSERT_TRUE(out.seek(at));
            ASSERT_TRUE(out.write(bytes.data(), bytes.size()));
            ASSERT_EQ(out.tell(), at + size);
            model.resize(std::max<std::size_t>(model.size(), at + size), '\0');
            model.replace(at, size, bytes);
        }
        ASSERT_TRUE(out.close());
        ASSERT_EQ(folder.read("model.bin"), model);

        BinaryFile in;
        ASSERT_TRUE(in.open(folder.host("model.bin"), BinaryFile::Mode::Read));
        for (int step = 0; step < 30; ++step) {
            const std::uint64_t at = random() % (model.size() + 10);
            const std::size_t size = SIZES[random() % std::size(SIZES)];
            std::string read(size, '\0');
            ASSERT_TRUE(in.seek(at));
            const std::size_t count = in.read(read.data(), size);
            const std::size_t expected = at >= model.size() ? 0 : std::min(size, model.size() - at);
            ASSERT_EQ(count, expected);
            EXPECT_EQ(read.substr(0, count), model.substr(at, count));
        }
        EXPECT_FALSE(in.failed());
        EXPECT_TRUE(in.close());
    }
}

TEST(BinaryFileTest, AFileOpenForOneWayRefusesTheOther) {
    testsupport::TempFolder folder;
    folder.write("in.bin", "bytes");
    BinaryFile in;
    ASSERT_TRUE(in.open(folder.host("in.bin"), BinaryFile::Mode::Read));
    EXPECT_FALSE(in.write("x", 1));
    EXPECT_TRUE(in.close());
    EXPECT_EQ(folder.read("in.bin"), "bytes");

    BinaryFile out;
    ASSERT_TRUE(out.open(folder.host("out.bin"), BinaryFile::Mode::Write));
    char byte = 0;
    EXPECT_EQ(out.read(&byte, 1), 0u);
    EXPECT_TRUE(out.close());
}

// An object read while it is written to must not pass for a whole one.
TEST(BinaryFileTest, AFileThatChangesWhileReadHasFailed) {
    testsupport::TempFolder folder;
    std::mt19937 random(7);
    const std::string bytes = pattern(150 * KIB, random);
    const std::string path = folder.native("in.bin").string();
    const auto setModifiedBack = [path] {
        // An hour back: a clock too coarse to tell two writes apart cannot hide this change.
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        const timespec times[2] = {info.st_atim, {info.st_mtim.tv_sec - 3600, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    // Bytes already read are rewritten, so that only the file's stamp can tell.
    const auto rewriteKeepingTimes = [path] {
        EXPECT_TRUE(testsupport::rewriteInPlaceKeepingTimes(path, 0, "new"));
    };
    constexpr std::size_t ALL = std::numeric_limits<std::size_t>::max();
    const struct {
        const char *label;
        int sourceEnd;                // the read at which the file ends early; 0 for none
        std::size_t changedAfter;     // bytes read before change runs
        std::function<void()> change; // empty for none
        std::size_t asked;            // bytes asked for after the change
        std::size_t read;             // bytes read in all
        bool failedBeforeClose;
    } cases[] = {
        {"unchanged", 0, 0, {}, ALL, bytes.size(), false},
        {"ends early at its first refill", 1, 0, {}, ALL, 0, true},
        {"ends early at its third refill", 3, 0, {}, ALL, 128 * KIB, true},
        {"cut short between two reads", 0, 64 * KIB,
         [path] { ASSERT_EQ(::truncate(path.c_str(), 100 * KIB), 0); }, ALL, 100 * KIB, true},
        {"grown between two reads", 0, 64 * KIB,
         [path] { std::ofstream(path, std::ios::binary | std::ios::app) << "more"; }, ALL,
         bytes.size() + 4, true},
        {"touched between two reads", 0, 64 * KIB, setModifiedBack, ALL, bytes.size(), true},
        {"touched before its end is met", 0, bytes.size(), setModifiedBack, ALL, bytes.size(),
         true},
        {"touched after its last byte was read", 0, bytes.size(), setModifiedBack, 0, bytes.size(),
         false},
        {"rewritten in place between two reads, its times put back", 0, 64 * KIB,
         rewriteKeepingTimes, ALL, bytes.size(), true},
        {"rewritten in place after its last byte was read, its times put back", 0, bytes.size(),
         rewriteKeepingTimes, 0, bytes.size(), false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        folder.write("in.bin", bytes);
        // Each refill of the buffer is one read here.
        std::unique_ptr<testsupport::ScopedSystemCallFault> fault;
        if (row.sourceEnd > 0)
            fault = std::make_unique<testsupport::ScopedSystemCallFault>(
                testsupport::ending(platform::SystemCall::Pread, row.sourceEnd));
        BinaryFile in;
        ASSERT_TRUE(in.open(folder.host("in.bin"), BinaryFile::Mode::Read));
        std::string read(bytes.size() + 10, '\0');
        std::size_t count = in.read(read.data(), row.changedAfter);
        if (row.change)
            row.change();
        count += in.read(read.data() + count, std::min(row.asked, read.size() - count));
        EXPECT_TRUE(!fault || fault->fired());
        EXPECT_EQ(count, row.read);
        EXPECT_EQ(read.substr(0, std::min(count, row.changedAfter)),
                  bytes.substr(0, std::min(count, row.changedAfter)));
        EXPECT_EQ(in.failed(), row.failedBeforeClose);
        EXPECT_EQ(in.close(), !row.change && row.sourceEnd == 0);
        EXPECT_EQ(in.failed(), row.change || row.sourceEnd > 0);
    }
}

// Written over a regular file the caller saw there, a file is begun only when its bytes outgrow
// the buffer or differ from the destination's: bytes already there create nothing, and the
// destination keeps its identity and times. Each row runs twice: once with every new file
// refused, which shows whether one was begun, and once to its end.
TEST(BinaryFileTest, BytesAlreadyAtTheDestinationBeginNoFile) {
    const std::string small = "FORM small object";
    const std::string large(150 * KIB, 'L');
    const struct {
        const char *label;
        std::string there;
        std::string written;
        bool begun;
        bool replaced;
        int compareOpens; // the destination opened to be compared before a file is begun
    } rows[] = {
        {"the same bytes", small, small, false, false, 1},
        {"other bytes of the same size", small, "FORM other object", true, true, 1},
        {"more bytes", small, small + "!", true, true, 0},
        {"the same bytes, more than the buffer holds", large, large, true, false, 0},
    };
    for (const auto &row : rows) {
        for (const bool refused : {true, false}) {
            SCOPED_TRACE(std::string(row.label) + (refused ? ", no file can be begun" : ""));
            testsupport::TempFolder folder;
            const std::string destination = folder.write("out.bin", row.there);
            struct stat before {};
            ASSERT_EQ(::stat(destination.c_str(), &before), 0);
            std::optional<testsupport::ScopedSystemCallFault> fault;
            if (refused)
                fault.emplace(
                    testsupport::failing(platform::SystemCall::Open, row.compareOpens + 1, EIO));
            BinaryFile out;
            ASSERT_TRUE(out.open(folder.host("out.bin"), BinaryFile::Mode::Write,
                                 {true, true, row.there.size(), {}}));
            out.write(row.written.data(), row.written.size());
            const bool closed = out.close();
            if (refused) {
                EXPECT_EQ(fault->fired(), row.begun);
                EXPECT_EQ(closed, !row.begun);
            } else {
                EXPECT_TRUE(closed);
            }
            const bool replaced = row.replaced && !refused;
            struct stat after {};
            ASSERT_EQ(::stat(destination.c_str(), &after), 0);
            EXPECT_EQ(folder.read("out.bin"), replaced ? row.written : row.there);
            EXPECT_EQ(after.st_ino != before.st_ino, replaced);
            if (!replaced) {
                EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
                EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            }
        }
    }
}

} // namespace
