#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "platform/platform.h"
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

} // namespace
