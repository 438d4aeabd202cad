/*
 * Checks what stands at a destination name after the platform's file writers succeed, fail
 * part-way or are dropped open. Writers, ways of making the file and failing steps are tables
 * crossed in nested loops: ForcedWay chooses how the file comes into being, failingAt turns a step
 * into the system call to break, and the writer then runs as a function that returns success. The
 * way and the fault are held by scoped objects, which have to be alive while the writer runs and
 * gone before the next row. Rows of one test share the fixture's folder, so the state each leaves
 * matters to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/stale_files.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_bound.h"

namespace {

using platform::SystemCall;
using testsupport::failing;
using testsupport::shortened;
using testsupport::SystemCallFault;

constexpr std::string_view NEW_BYTES = "new bytes";
// At 39 bytes against 9, these would leave a visible tail if a writer overwrote the earlier file
// in place without truncating it.
constexpr std::string_view EARLIER_BYTES = "earlier bytes, longer than the new ones";

// The process's umask, read without changing it.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            // umask() can be read only by setting it, hence the status file. The text after the
            // label is a tab and an octal number; stoul skips the tab, and base 8 turns "0022"
            // into 022 rather than twenty-two.
            return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
        }
    }
    // ADD_FAILURE marks the test failed and goes on; an ASSERT macro would not compile in a
    // function that returns a value.
    ADD_FAILURE() << "no Umask line";
    return 0;
}

// Each way the platform writes a file, all writing NEW_BYTES. finish says whether the writer
// is closed (false: it is destroyed open, which must drop the file).
struct Writer {
    // More than a trace text: the failed-write test skips its destroyed-open row for labels that
    // begin with "whole".
    const char *label;
    std::function<bool(const std::string &hostPath, bool finish)> write;
    SystemCall writes; // the call that moves its bytes
    SystemCall closes; // the call that closes the written file
    int afterShort;    // what the write after a short one meets: 0 where none is made
};

// The ways a file is written: unnamed until it lands where the file system can, under a
// temporary name where it cannot (the fault makes the platform take it for such a system); and
// unnamed on a kernel that lets only /proc name a descriptor.
struct Way {
    const char *label;
    // With both flags false nothing is forced and the platform makes its own choice, which the
    // tests expect to be a file without a name.
    bool named;
    bool throughProc;
};
constexpr Way WAYS[] = {{"unnamed", false, false},
                        {"named", true, false},
                        {"unnamed, named through /proc", false, true}};

// Makes the next write take the way.
class ForcedWay {
public:
    // Lasts as long as this object. No row sets both flags; if one did, the second emplace would
    // replace the first forced way.
    explicit ForcedWay(const Way &way) {
        if (way.named) {
            forced_.emplace(platform::WrittenFileWay::Named);
        }
        if (way.throughProc) {
            forced_.emplace(platform::WrittenFileWay::UnnamedLinkedThroughProc);
        }
    }

private:
    std::optional<testsupport::ScopedWrittenFileWay> forced_;
};

// The steps of a written file that can fail, and the system call that fails each for a writer
// taking a way.
enum class Step { Create, Write, ShortWrite, Close, Land };

// Only describes the fault; it takes effect when the caller hands it to a ScopedSystemCallFault.
// The write and close calls depend on the writer, the landing call on the way, and creation is an
// open for them all.
SystemCallFault failingAt(Step step, const Writer &writer, const Way &way) {
    switch (step) {
    case Step::Create: return failing(SystemCall::Open, 1, EIO);
    case Step::Write: return failing(writer.writes, 1, EIO);
    case Step::ShortWrite: return shortened(writer.writes, 1, writer.afterShort);
    case Step::Close: return failing(writer.closes, 1, EIO);
    // Landing is settled below the switch, since its call depends on the way: a file under a
    // temporary name is renamed, while both unnamed ways link the file to its name.
    case Step::Land: break;
    }
    return failing(way.named ? SystemCall::Rename : SystemCall::Linkat, 1, EIO);
}

class WrittenFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder.native("sources"));
        std::filesystem::create_directories(folder.native("out"));
        folder.write("sources/new", NEW_BYTES);
    }

    // The order is relied on: the test of error codes takes element 2, the whole file written at
    // once. A new writer belongs at the end.
    std::vector<Writer> writers() const {
        const std::string source = folder.host("sources\\new");
        return {
            {"text writer",
             [](const std::string &path, bool finish) {
                 platform::TextWriter writer;
                 const bool written = writer.open(path) && writer.write(NEW_BYTES);
                 // close() stands first in the && so that it runs even after a failed write. With
                 // finish false the local writer is still open when the lambda returns, and its
                 // destructor has to drop the file.
                 return finish ? writer.close() && written : written;
             },
             SystemCall::Fwrite, SystemCall::Fclose, 0},
            {"binary file",
             [](const std::string &path, bool finish) {
                 platform::BinaryFile file;
                 const bool written = file.open(path, platform::BinaryFile::Mode::Write) &&
                                      file.write(NEW_BYTES.data(), NEW_BYTES.size());
                 return finish ? file.close() && written : written;
             },
             SystemCall::Pwrite, SystemCall::Close, ENOSPC},
            {"whole file at once",
             [](const std::string &path, bool) {
                 return platform::writeWholeFile(path, NEW_BYTES.data(), NEW_BYTES.size()) == 0;
             },
             SystemCall::Write, SystemCall::Close, ENOSPC},
            {"whole-file copy",
             [source](const std::string &path, bool) {
                 // The source path is captured by value, because this lambda outlives the local
                 // string in writers().
                 const platform::CopyOutcome outcome = platform::copyWholeFile(source, path);
                 return outcome.status == platform::CopyStatus::Copied &&
                        outcome.bytesCopied == NEW_BYTES.size();
             },
             SystemCall::CopyFileRange, SystemCall::Close, ENOSPC},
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
    // A umask of 022 gives 0644. The row whose earlier file is 0600 thus shows whether the old
    // permissions were carried over.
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
    for (const Way &way : WAYS) {
        for (const Writer &writer : writers()) {
            for (const auto &row : cases) {
                SCOPED_TRACE(std::string(way.label) + ", " + writer.label + ", " + row.label);
                const std::filesystem::path dest = folder.native("out/dest");
                // Removes a symlink or a FIFO itself, not what a link points to, and is no error
                // on the first row, where nothing is there.
                std::filesystem::remove(dest);
                row.arrange(dest);
                // Opening a FIFO for writing waits until a reader comes, so a writer that opened
                // the destination name directly would hang. The time bound makes that a failed row
                // instead of a stuck test.
                EXPECT_EQ(testsupport::runTimeBounded([&] {
                              const ForcedWay forced(way);
                              return writer.write(folder.host("out\\dest"), true) ? 1 : 0;
                          }),
                          1);
                struct stat info {};
                // lstat, because stat would follow a symlink left at the name and report the
                // regular file behind it.
                ASSERT_EQ(::lstat(dest.c_str(), &info), 0);
                EXPECT_TRUE(S_ISREG(info.st_mode));
                // A count of 2 would mean that the bytes went into the file shared with
                // sources/linked.
                EXPECT_EQ(info.st_nlink, 1u);
                EXPECT_EQ(info.st_mode & 07777, expectedMode);
                EXPECT_EQ(folder.read("out/dest"), NEW_BYTES);
                EXPECT_EQ(namesIn("out"), std::set<std::string>{"dest"});
                row.check();
            }
        }
    }
}

TEST_F(WrittenFilesTest, AFailedWriteLeavesTheEarlierFileAndNoTemporaryFile) {
    const struct {
        const char *label;
        std::optional<Step> fault; // none: destroyed open
    } cases[] = {
        {"a write fails", Step::Write},
        {"a write lands half its bytes", Step::ShortWrite},
        {"the close fails", Step::Close},
        {"the rename fails", Step::Land},
        {"the writer is destroyed open", std::nullopt},
    };
    for (const Way &way : WAYS) {
        for (const bool earlier : {true, false}) {
            for (const Writer &writer : writers()) {
                for (const auto &row : cases) {
                    if (!row.fault && std::string_view(writer.label).starts_with("whole")) {
                        continue; // a whole file leaves nothing open
                    }
                    SCOPED_TRACE(std::string(way.label) + ", " +
                                 (earlier ? "over an earlier file, " : "to a free name, ") +
                                 writer.label + ", " + row.label);
                    std::filesystem::remove(folder.native("out/dest"));
                    if (earlier) {
                        folder.write("out/dest", EARLIER_BYTES);
                    }
                    const ForcedWay forced(way);
                    if (row.fault) {
                        // Declared after the forced way and confined to this block, so the fault
                        // is over before the checks below read the folder.
                        const testsupport::ScopedSystemCallFault fault(
                            failingAt(*row.fault, writer, way));
                        EXPECT_FALSE(writer.write(folder.host("out\\dest"), true));
                        // Shows that the chosen call was really reached; without this a writer
                        // that failed for some other reason would pass the row.
                        EXPECT_TRUE(fault.fired());
                    } else {
                        // Success here means only that the bytes were accepted. The file must
                        // still not land, as nobody closed the writer.
                        EXPECT_TRUE(writer.write(folder.host("out\\dest"), false));
                    }
                    if (earlier) {
                        EXPECT_EQ(folder.read("out/dest"), EARLIER_BYTES);
                        EXPECT_EQ(namesIn("out"), std::set<std::string>{"dest"});
                    } else {
                        EXPECT_EQ(namesIn("out"), std::set<std::string>{});
                    }
                }
            }
        }
    }
}

// While a file is being written nothing shows under its name; an unnamed one shows under no
// name at all, so a crash cannot leave a partial file behind.
TEST_F(WrittenFilesTest, AFileBeingWrittenShowsNowhereOrUnderAHiddenName) {
    for (const Way &way : WAYS) {
        SCOPED_TRACE(way.label);
        std::filesystem::remove_all(folder.native("out"));
        std::filesystem::create_directories(folder.native("out"));
        const ForcedWay forced(way);
        platform::TextWriter writer;
        ASSERT_TRUE(writer.open(folder.host("out\\dest")));
        ASSERT_TRUE(writer.write(NEW_BYTES));
        const std::set<std::string> names = namesIn("out");
        if (way.named) {
            // Named after this host and this process, so that a later export can tell a file
            // whose writer was killed from one being written.
            ASSERT_EQ(names.size(), 1u);
            const std::string prefix =
                ".zr-" + testsupport::hostName() + "-" + std::to_string(::getpid()) + "-";
            const std::string &name = *names.begin();
            // Six random-looking characters and the five of ".part" follow the prefix, as in
            // ".zr-box-42-a1b2c3.part" for host box and process 42. The length is asserted first
            // because substr throws when the name is shorter than the prefix.
            ASSERT_EQ(name.size(), prefix.size() + 6 + 5) << name;
            const std::string stem = name.substr(prefix.size(), 6);
            EXPECT_TRUE(name.starts_with(prefix) && name.ends_with(".part") &&
                        std::all_of(stem.begin(), stem.end(),
                                    [](char c) {
                                        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
                                    }))
                << *names.begin();
        } else {
            EXPECT_EQ(names, std::set<std::string>{});
        }
        EXPECT_TRUE(writer.close());
        EXPECT_EQ(namesIn("out"), std::set<std::string>{"dest"});
    }
}

TEST_F(WrittenFilesTest, AFolderAtTheNameStaysAndTheWriteFails) {
    // The folder is empty, so a writer that cleared the name before landing could remove it and
    // succeed; the checks below would catch that.
    std::filesystem::create_directories(folder.native("out/dest"));
    for (const Way &way : WAYS) {
        for (const Writer &writer : writers()) {
            SCOPED_TRACE(std::string(way.label) + ", " + writer.label);
            const ForcedWay forced(way);
            EXPECT_FALSE(writer.write(folder.host("out\\dest"), true));
            EXPECT_TRUE(std::filesystem::is_directory(folder.native("out/dest")));
            EXPECT_EQ(namesIn("out"), std::set<std::string>{"dest"});
        }
    }
}

TEST_F(WrittenFilesTest, AFolderSymlinkOnTheWayIsFollowed) {
    std::filesystem::create_directories(folder.native("elsewhere"));
    std::filesystem::create_directory_symlink(folder.native("elsewhere"),
                                              folder.native("out/linked"));
    for (const Writer &writer : writers()) {
        SCOPED_TRACE(writer.label);
        std::filesystem::remove(folder.native("elsewhere/dest"));
        // Only a link at the last part of the path is replaced, as the first test shows; a link to
        // a folder earlier in the path leads on to its target.
        EXPECT_TRUE(writer.write(folder.host("out\\linked\\dest"), true));
        EXPECT_EQ(folder.read("elsewhere/dest"), NEW_BYTES);
        EXPECT_EQ(namesIn("elsewhere"), std::set<std::string>{"dest"});
    }
}

TEST_F(WrittenFilesTest, AWholeFileThatCannotBeWrittenTellsWhy) {
    std::filesystem::create_directories(folder.native("out/folder"));
    const struct {
        const char *label;
        std::string destination;
        std::optional<Step> fault;
        int error;
    } cases[] = {
        {"a folder at the name", "out\\folder", std::nullopt, EISDIR},
        {"a name that ends in a separator", "out\\new\\", std::nullopt, EISDIR},
        {"no folder for it", "missing\\dest", std::nullopt, ENOENT},
        {"the file cannot be begun", "out\\dest", Step::Create, EIO},
        {"the write fails", "out\\dest", Step::Write, EIO},
        {"the disk fills half-way", "out\\dest", Step::ShortWrite, ENOSPC},
        {"the close fails", "out\\dest", Step::Close, EIO},
        {"the rename fails", "out\\dest", Step::Land, EIO},
    };
    const Writer whole = writers()[2];
    for (const Way &way : WAYS) {
        for (const auto &row : cases) {
            SCOPED_TRACE(std::string(way.label) + ", " + row.label);
            const ForcedWay forced(way);
            // Held by pointer because some rows have no fault, and a scoped fault made inside the
            // if would end before the write below.
            std::unique_ptr<testsupport::ScopedSystemCallFault> fault;
            if (row.fault) {
                fault = std::make_unique<testsupport::ScopedSystemCallFault>(
                    failingAt(*row.fault, whole, way));
            }
            // The half-way row expects ENOSPC: the first write is merely short, and the error
            // comes from the one made for the remaining bytes.
            EXPECT_EQ(platform::writeWholeFile(folder.host(row.destination), NEW_BYTES.data(),
                                               NEW_BYTES.size()),
                      row.error);
            EXPECT_TRUE(!fault || fault->fired());
            // No row may leave a file behind, which is also why the rows need no cleaning between
            // them.
            EXPECT_EQ(namesIn("out"), std::set<std::string>{"folder"});
        }
    }
}

} // namespace
