/*
 * Runs the same landing and ownership checks over three ways of writing a file: under a temporary
 * name from the start, or without a name until it is linked by descriptor or through /proc. A way
 * is forced first, then begin creates the file for out/dest and writes to its descriptor, and land
 * puts it in place. Listing the out folder before and after shows whether a temporary name exists
 * when it should and is gone afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::WrittenFile;
using platform::WrittenFileWay;

constexpr std::string_view NEW_BYTES = "new bytes";
// Being longer than NEW_BYTES, these would leave a tail behind if the earlier file were
// overwritten without being cut, and the comparison of contents would fail.
constexpr std::string_view EARLIER_BYTES = "earlier bytes, longer than the new ones";

// Each way a written file is begun and landed; the machine's own choice is one of them.
struct Way {
    const char *label;
    WrittenFileWay way;
    // True when the file has a directory entry before it lands, which adds one to the names
    // expected in out.
    bool named;
};
constexpr Way WAYS[] = {
    {"named", WrittenFileWay::Named, true},
    {"unnamed, linked by descriptor", WrittenFileWay::UnnamedLinkedByDescriptor, false},
    {"unnamed, linked through /proc", WrittenFileWay::UnnamedLinkedThroughProc, false},
};

class WrittenFileTest : public ::testing::Test {
protected:
    std::set<std::string> namesInOut() const {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder.native("out"))) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Begins a file for out/dest and writes bytes to it.
    WrittenFile begin(std::string_view bytes) const {
        std::error_code error;
        WrittenFile file = WrittenFile::create(folder.host("out\\dest"), error);
        EXPECT_FALSE(error) << error.message();
        EXPECT_TRUE(file.isOpen());
        EXPECT_EQ(::write(file.descriptor(), bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
        return file;
    }

    testsupport::TempFolder folder;
};

TEST_F(WrittenFileTest, EachWayPutsTheFileInPlaceAndRefusesAFolder) {
    const std::filesystem::path dest = folder.native("out/dest");
    const struct {
        const char *label;
        std::function<void()> arrange;
        std::errc refusal; // std::errc{} when the file lands
    } cases[] = {
        {"a free name", [] {}, {}},
        {"an earlier file", [this] { folder.write("out/dest", EARLIER_BYTES); }, {}},
        {"a symlink to a file elsewhere",
         [this, &dest] { std::filesystem::create_symlink(folder.native("outside"), dest); },
         {}},
        {"a folder", [&dest] { std::filesystem::create_directory(dest); },
         std::errc::is_a_directory},
    };
    for (const Way &way : WAYS) {
        for (const auto &row : cases) {
            SCOPED_TRACE(std::string(way.label) + ", " + row.label);
            std::filesystem::remove_all(folder.native("out"));
            std::filesystem::create_directories(folder.native("out"));
            folder.write("outside", EARLIER_BYTES);
            row.arrange();
            // Taken after arrange, so it counts what the row put there: 0 names for a free name
            // and 1 for the others. A named file then makes that 1 or 2.
            const std::set<std::string> before = namesInOut();
            const testsupport::ScopedWrittenFileWay forced(way.way);
            WrittenFile file = begin(NEW_BYTES);
            // Until it lands, the file shows under a hidden temporary name or under none.
            EXPECT_EQ(namesInOut().size(), before.size() + (way.named ? 1 : 0));
            const std::error_code error = file.land();
            EXPECT_FALSE(file.isOpen());
            // Holds for a refused landing as well: there dest is the folder itself, and the
            // temporary name must be gone.
            EXPECT_EQ(namesInOut(), std::set<std::string>{"dest"});
            EXPECT_EQ(folder.read("outside"), EARLIER_BYTES);
            if (row.refusal != std::errc{}) {
                EXPECT_EQ(error, row.refusal) << error.message();
                EXPECT_TRUE(std::filesystem::is_directory(dest));
                continue;
            }
            EXPECT_FALSE(error) << error.message();
            struct stat info {};
            // lstat does not follow links. With stat, a symlink left in place would pass as the
            // regular file it points to; here the link itself must have been replaced.
            ASSERT_EQ(::lstat(dest.c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(folder.read("out/dest"), NEW_BYTES);
        }
    }
}

// The new bytes travel from moved to target, to dropped, and back to target, which alone lands.
// The other files are dropped in three ways: assigned over, destroyed, discarded.
TEST_F(WrittenFileTest, OnlyTheFileLastMovedToLandsAndTheOthersAreDropped) {
    for (const Way &way : WAYS) {
        SCOPED_TRACE(way.label);
        std::filesystem::remove_all(folder.native("out"));
        folder.write("out/dest", EARLIER_BYTES);
        const testsupport::ScopedWrittenFileWay forced(way.way);
        WrittenFile moved = begin(NEW_BYTES);
        WrittenFile target = std::move(moved);
        EXPECT_FALSE(moved.isOpen());
        // A moved-from file owns no descriptor, so landing it gives an error and leaves dest
        // alone.
        EXPECT_EQ(moved.land(), std::errc::bad_file_descriptor);
        {
            WrittenFile dropped = begin("dropped when assigned over");
            dropped = std::move(target);
            WrittenFile destroyed = begin("dropped when destroyed");
            WrittenFile discarded = begin("dropped when discarded");
            discarded.discard();
            EXPECT_FALSE(discarded.isOpen());
            EXPECT_EQ(folder.read("out/dest"), EARLIER_BYTES);
            // Moved back out before the block ends; otherwise the destructor of dropped would drop
            // the new bytes with it.
            target = std::move(dropped);
        }
        // An error_code converts to true when it holds an error, so false means the file landed.
        EXPECT_FALSE(target.land());
        EXPECT_EQ(folder.read("out/dest"), NEW_BYTES);
        EXPECT_EQ(namesInOut(), std::set<std::string>{"dest"});
    }
}

} // namespace
