#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/support/scoped_fault.h"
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
    constexpr std::size_t ALL = std::numeric_limits<std::size_t>::max();
    const struct {
        const char *label;
        int sourceEnd;                // the refill at which the file ends early; 0 for none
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
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        folder.write("in.bin", bytes);
        std::unique_ptr<testsupport::ScopedFault> fault;
        if (row.sourceEnd > 0)
            fault = std::make_unique<testsupport::ScopedFault>(platform::Operation::SourceEnd,
                                                               row.sourceEnd);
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

} // namespace
