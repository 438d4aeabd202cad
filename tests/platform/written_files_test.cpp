#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/scoped_fault.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_bound.h"

namespace {

using platform::Operation;

constexpr std::string_view NEW_BYTES = "new bytes";
constexpr std::string_view EARLIER_BYTES = "earlier bytes, longer than the new ones";

// The process's umask, read without changing it.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    ADD_FAILURE() << "no Umask line";
    return 0;
}

// Each way the platform writes a file, all writing NEW_BYTES. finish says whether the writer
// is closed (false: it is destroyed open, which must drop the file).
struct Writer {
    const char *label;
    std::function<bool(const std::string &hostPath, bool finish)> write;
};

class WrittenFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.native("sources"));
        std::filesystem::create_directories(folder.native("out"));
        folder.write("sources/new", NEW_BYTES);
    }

    std::vector<Writer> writers() const {
        const std::string source = folder.host("sources\\new");
        return {
            {"text writer",
             [](const std::string &path, bool finish) {
                 platform::TextWriter writer;
                 const bool written = writer.open(path) && writer.write(NEW_BYTES);
                 return finish ? writer.close() && written : written;
             }},
            {"binary file",
             [](const std::string &path, bool finish) {
                 platform::BinaryFile file;
                 const bool written = file.open(path, platform::BinaryFile::Mode::Write) &&
                                      file.write(NEW_BYTES.data(), NEW_BYTES.size());
                 return finish ? file.close() && written : written;
             }},
            {"whole-file copy",
             [source](const std::string &path, bool) {
                 const platform::CopyOutcome outcome = platform::copyWholeFile(source, path);
                 return outcome.status == platform::CopyStatus::Copied &&
                        outcome.bytesCopied == NEW_BYTES.size();
             }},
        };
    }

    std::set<std::string> namesIn(std::string_view relative) const {
        std::set<std::string> names;
        for (const auto &entry : std::filesystem::directory_iterator(folder.native(relative))) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    testsupport::TempFolder folder;
};

TEST_F(WrittenFilesTest, TheFileLandsAsAPlainNewFileWhateverTheNameHeld) {
    const mode_t expectedMode = 0666 & ~currentUmask();
    const struct {
        const char *label;
        std::function<void(const std::filesystem::path &dest)> arrange;
        std::function<void()> check; // what else must hold afterwards
    } cases[] = {
        {"nothing", [](const auto &) {}, [] {}},
        {"an earlier file only its owner could read",
         [this](const auto &dest) {
             folder.write("out/dest", EARLIER_BYTES);
             std::filesystem::permissions(dest, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write);
         },
         [] {}},
        {"a symlink to a file outside the folder",
         [this](const auto &dest) {
             folder.write("outside", EARLIER_BYTES);
             std::filesystem::create_symlink(folder.native("outside"), dest);
         },
         [this] { EXPECT_EQ(folder.read("outside"), EARLIER_BYTES); }},
        {"a hard link to another file",
         [this](const auto &dest) {
             folder.write("sources/linked", EARLIER_BYTES);
             std::filesystem::create_hard_link(folder.native("sources/linked"), dest);
         },
         [this] { EXPECT_EQ(folder.read("sources/linked"), EARLIER_BYTES); }},
        {"a FIFO", [](const auto &dest) { ASSERT_EQ(::mkfifo(dest.c_str(), 0600), 0); }, [] {}},
    };
    for (const Writer &writer : writers()) {
        for (const auto &row : cases) {
            SCOPED_TRACE(std::string(writer.label) + ", " + row.label);
            const std::filesystem::path dest = folder.native("out/dest");
            std::filesystem::remove(dest);
            row.arrange(dest);
            EXPECT_EQ(testsupport::runTimeBounded(
                          [&] { return writer.write(folder.host("out\\dest"), true) ? 1 : 0; }),
                      1);
            struct stat info {};
            ASSERT_EQ(::lstat(dest.c_str(), &info), 0);
            EXPECT_TRUE(S_ISREG(info.st_mode));
            EXPECT_EQ(info.st_nlink, 1u);
            EXPECT_EQ(info.st_mode & 07777, expectedMode);
            EXPECT_EQ(folder.read("out/dest"), NEW_BYTES);
            EXPECT_EQ(namesIn("out"), std::set<std::string>{"dest"});
            row.check();
        }
    }
}

TEST_F(WrittenFilesTest, AFailedWriteLeavesTheEarlierFileAndNoTemporaryFile) {
    const struct {
        const char *label;
        std::optional<Operation> fault; // armed for its first call; none: destroyed open
    } cases[] = {
        {"a write fails", Operation::Write},
        {"a write lands half its bytes", Operation::ShortWrite},
        {"the close fails", Operation::Close},
        {"the rename fails", Operation::Rename},
        {"the writer is destroyed open", std::nullopt},
    };
    for (const Writer &writer : writers()) {
        for (const auto &row : cases) {
            if (!row.fault && std::string_view(writer.label) == "whole-file copy") {
                continue; // a copy leaves nothing open
            }
            SCOPED_TRACE(std::string(writer.label) + ", " + row.label);
            folder.write("out/dest", EARLIER_BYTES);
            if (row.fault) {
                const testsupport::ScopedFault fault(*row.fault, 1);
                EXPECT_FALSE(writer.write(folder.host("out\\dest"), true));
                EXPECT_TRUE(fault.fired());
            } else {
                EXPECT_TRUE(writer.write(folder.host("out\\dest"), false));
            }
            EXPECT_EQ(folder.read("out/dest"), EARLIER_BYTES);
            EXPECT_EQ(namesIn("out"), std::set<std::string>{"dest"});
        }
    }
}

TEST_F(WrittenFilesTest, AFolderAtTheNameStaysAndTheWriteFails) {
    std::filesystem::create_directories(folder.native("out/dest"));
    for (const Writer &writer : writers()) {
        SCOPED_TRACE(writer.label);
        EXPECT_FALSE(writer.write(folder.host("out\\dest"), true));
        EXPECT_TRUE(std::filesystem::is_directory(folder.native("out/dest")));
        EXPECT_EQ(namesIn("out"), std::set<std::string>{"dest"});
    }
}

TEST_F(WrittenFilesTest, AFolderSymlinkOnTheWayIsFollowed) {
    std::filesystem::create_directories(folder.native("elsewhere"));
    std::filesystem::create_directory_symlink(folder.native("elsewhere"),
                                              folder.native("out/linked"));
    for (const Writer &writer : writers()) {
        SCOPED_TRACE(writer.label);
        std::filesystem::remove(folder.native("elsewhere/dest"));
        EXPECT_TRUE(writer.write(folder.host("out\\linked\\dest"), true));
        EXPECT_EQ(folder.read("elsewhere/dest"), NEW_BYTES);
        EXPECT_EQ(namesIn("elsewhere"), std::set<std::string>{"dest"});
    }
}

} // namespace
