// Whatever `--snapshot` names, the picture lands as every written file does: beside its name
// until it is whole, then in place of what was there; a failure leaves what was there. Only a
// free name or a regular file is replaced: anything else there is refused before the command
// runs, and left as it is.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "standin/cli/zrhost.h"
#include "standin/toolkit/picture.h"
#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_bound.h"

namespace {

using testsupport::TempFolder;

// The signature holds no zero byte, so the view built from the literal has its full length of
// eight bytes.
constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";
// Does not begin with the PNG signature, so a file that was kept cannot be taken for one that was
// replaced.
constexpr std::string_view EARLIER_BYTES = "an earlier picture";

// One command that accepts --snapshot, with its own way to tell from outside whether it did its
// work.
struct Command {
    const char *label;
    // Leaves out --snapshot, which expectLandings appends to the arguments of either command.
    std::function<std::vector<std::string>(const TempFolder &)> arguments;
    // What the command's run leaves that a command refused before any work does not.
    std::function<bool(const TempFolder &, const std::string &out)> ran;
};

// The paths must match what expectLandings prepares: the scene under content/scenes and the
// install folder exist before the run, while out must not, because its existence is the sign that
// the export ran.
std::vector<std::string> exportArguments(const TempFolder &folder) {
    return {"export",    folder.native("content/scenes/shot.zrs").string(),
            "--to",      folder.native("out").string(),
            "--install", folder.native("install").string(),
            "--temp",    folder.native().string()};
}

// Every landing row runs once under each of these. The export is known to have run by its out
// folder, the gallery, which is given no folder to fill, by the first word it prints.
const Command COMMANDS[] = {
    {"export", exportArguments,
     [](const TempFolder &folder, const std::string &) { return folder.exists("out"); }},
    {"gallery", [](const TempFolder &) { return std::vector<std::string>{"gallery"}; },
     [](const TempFolder &, const std::string &out) { return out.starts_with("Picked"); }},
};

// Looks at direct entries only, so a folder standing at the snapshot's name counts as that one
// name, whatever it contains.
std::set<std::string> namesIn(const std::filesystem::path &folder) {
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The kind of what the name itself is (S_IFREG, S_IFLNK, ...), 0 when there is nothing.
mode_t kindAt(const std::filesystem::path &path) {
    struct stat info {};
    // lstat describes the link itself where stat would follow it: a symlink to nothing would then
    // look like a free name, and one to a file like a regular file. A failing lstat counts as
    // nothing there.
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & S_IFMT : 0;
}

// Leaves a socket at path. Returns nothing because the ASSERT macros can only be used in a
// function that returns void.
void makeSocket(const std::filesystem::path &path) {
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(descriptor, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less keeps one byte for the closing zero, which the zeroed address already holds
    // after the copied name.
    ASSERT_LT(path.native().size(), sizeof address.sun_path);
    path.native().copy(address.sun_path, path.native().size());
    // Binding is what creates the name in the file system. The name outlives the descriptor, so
    // the socket is still there for the command after the close.
    EXPECT_EQ(::bind(descriptor, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    ::close(descriptor);
}

// One state of the snapshot's name and what must come of it. The rows are written positionally, so
// the two flags are easy to mix up: the first injects a failure, the second, after the problem
// text, says that the command was refused before its work.
struct Landing {
    const char *label;
    // Runs once the folders exist and before the command, and puts something at the snapshot's
    // name or leaves it free.
    std::function<void(const TempFolder &, const std::filesystem::path &png)> arrange;
    bool injectedFailure; // the landing of the snapshot fails
    int status;
    std::string problem; // after "no snapshot written to PATH: "; empty when written
    // Differs from a mere failure: when the injected rename fails, the command has already done
    // its work, so this stays false although the status is a failure.
    bool refusedEarly;   // the command runs nothing
    std::function<void(const TempFolder &)> check; // what else must hold afterwards
};

// Runs each row under each command, every time in a new temporary folder, so three rows make six
// independent runs. The checks common to all rows are here, and the row's own check comes last.
void expectLandings(const std::vector<Landing> &landings) {
    for (const Command &command : COMMANDS) {
        for (const Landing &row : landings) {
            SCOPED_TRACE(std::string(command.label) + ", " + row.label);
            TempFolder folder;
            // The image exists so that the export has no missing reference to report. A failing
            // status then comes from the snapshot and not from the scene.
            folder.write("content/images/sky.tga", "sky");
            folder.write("content/scenes/shot.zrs", "BGImage images/sky.tga\n");
            std::filesystem::create_directories(folder.native("install"));
            // The folder for the snapshot holds nothing else, which lets the check after the run
            // recognise any leftover by its mere presence.
            std::filesystem::create_directories(folder.native("shots"));
            const std::filesystem::path png = folder.native("shots/shot.png");
            row.arrange(folder, png);
            std::vector<std::string> arguments = command.arguments(folder);
            arguments.insert(arguments.end(), {"--snapshot", png.string()});

            // A FIFO opened for writing would wait for a reader for ever: the run is bounded,
            // in a child process that leaves its output in files.
            const std::optional<int> status = testsupport::runTimeBounded([&] {
                // The snapshot lands over the earlier picture by a rename.
                std::optional<testsupport::ScopedSystemCallFault> fault;
                // Armed inside the bounded run, around the command alone, so that neither the
                // arranging before it nor the checks after it meet the fault.
                if (row.injectedFailure) {
                    fault.emplace(testsupport::failingOn(platform::SystemCall::Rename,
                                                         "shots/shot.png", 1, EIO));
                }
                std::ostringstream out;
                std::ostringstream err;
                const int result = zrhost::run(arguments, {out, err});
                // The run is in a child process, whose strings the parent cannot see. The files go
                // beside the shots folder and not into it, where they would count as leftovers.
                folder.write("stdout.txt", out.str());
                folder.write("stderr.txt", err.str());
                // A fault that was armed but never met turns the result into 99. Otherwise a
                // command that failed for another reason could pass as one whose landing failed.
                return fault && !fault->fired() ? 99 : result;
            });

            // No value means the time ran out. The assertion leaves the function here, so the
            // status below is not read when there is none.
            ASSERT_TRUE(status.has_value()) << "zrhost did not finish";
            EXPECT_EQ(*status, row.status);
            const std::string errors = folder.read("stderr.txt");
            // A snapshot that was written leaves stderr empty and a regular file that begins as a
            // PNG does. A refused or failed one needs its message somewhere in stderr, and the
            // newline at its end makes sure the problem text is matched to its last character.
            if (row.problem.empty()) {
                EXPECT_EQ(errors, "");
                EXPECT_EQ(kindAt(png), S_IFREG);
                EXPECT_TRUE(folder.read("shots/shot.png").starts_with(PNG_SIGNATURE));
            } else {
                EXPECT_NE(errors.find("zrhost " + std::string(command.label) +
                                      ": no snapshot written to " + png.string() + ": " +
                                      row.problem + "\n"),
                          std::string::npos)
                    << errors;
            }
            // Shows when the refusal came: a command refused early must leave no trace of its
            // work, while one whose landing failed must have left it.
            EXPECT_EQ(command.ran(folder, folder.read("stdout.txt")), !row.refusedEarly);
            // Holds for the refused and failed rows too, since what was arranged at the name must
            // still be there and a half-written picture must not be beside it.
            EXPECT_EQ(namesIn(folder.native("shots")), std::set<std::string>{"shot.png"})
                << "no temporary file";
            row.check(folder);
        }
    }
}

// Covers the names a snapshot may take. The third row lets the command finish and breaks only the
// final rename, so the earlier picture has to survive at the last possible moment.
TEST(SnapshotLanding, AFreeNameOrARegularFileTakesTheSnapshotOrIsLeftWhole) {
    expectLandings({
        {"nothing there", [](const TempFolder &, const auto &) {}, false, zrhost::EXIT_SUCCEEDED,
         "", false, [](const TempFolder &) {}},
        {"an earlier picture",
         [](const TempFolder &folder, const auto &) {
             folder.write("shots/shot.png", EARLIER_BYTES);
         },
         false, zrhost::EXIT_SUCCEEDED, "", false, [](const TempFolder &) {}},
        {"an earlier picture, and the landing fails",
         [](const TempFolder &folder, const auto &) {
             folder.write("shots/shot.png", EARLIER_BYTES);
         },
         true, zrhost::EXIT_FAILED, "Input/output error", false,
         [](const TempFolder &folder) {
             EXPECT_EQ(folder.read("shots/shot.png"), EARLIER_BYTES) << "byte for byte";
         }},
    });
}

TEST(SnapshotLanding, ANameThatHoldsNoRegularFileIsRefusedAndLeftAlone) {
    // Builds a check for one kind of file. The kind is captured by value because the returned
    // check runs after this call has ended.
    const auto leftAs = [](mode_t kind) {
        return [kind](const TempFolder &folder) {
            EXPECT_EQ(kindAt(folder.native("shots/shot.png")), kind);
        };
    };
    expectLandings({
        {"a FIFO without a reader",
         [](const TempFolder &, const auto &png) { ASSERT_EQ(::mkfifo(png.c_str(), 0600), 0); },
         false, zrhost::EXIT_FAILED, "a FIFO, not a regular file", true, leftAs(S_IFIFO)},
        {"a socket", [](const TempFolder &, const auto &png) { makeSocket(png); }, false,
         zrhost::EXIT_FAILED, "a socket, not a regular file", true, leftAs(S_IFSOCK)},
        {"a symlink to a file elsewhere",
         [](const TempFolder &folder, const auto &png) {
             // The target holds known bytes so that the check can tell a refusal from a write that
             // went through the link.
             folder.write("elsewhere.png", EARLIER_BYTES);
             std::filesystem::create_symlink(folder.native("elsewhere.png"), png);
         },
         false, zrhost::EXIT_FAILED, "a symbolic link, not a regular file", true,
         [](const TempFolder &folder) {
             EXPECT_EQ(kindAt(folder.native("shots/shot.png")), S_IFLNK);
             EXPECT_EQ(folder.read("elsewhere.png"), EARLIER_BYTES);
         }},
        {"a symlink to nothing",
         [](const TempFolder &folder, const auto &png) {
             // The target stays absent: had the link been followed for writing, the check would
             // find a new file at absent.png.
             std::filesystem::create_symlink(folder.native("absent.png"), png);
         },
         false, zrhost::EXIT_FAILED, "a symbolic link, not a regular file", true,
         [](const TempFolder &folder) {
             EXPECT_EQ(kindAt(folder.native("shots/shot.png")), S_IFLNK);
             EXPECT_FALSE(folder.exists("absent.png"));
         }},
        {"a folder",
         [](const TempFolder &folder, const auto &) { folder.write("shots/shot.png/kept", "x"); },
         false, zrhost::EXIT_FAILED, "Is a directory", true,
         [](const TempFolder &folder) {
             // Writing "kept" below shot.png is what turned that name into a folder. Its content
             // is checked as well, since a folder emptied and made again would still have the
             // right kind.
             EXPECT_EQ(kindAt(folder.native("shots/shot.png")), S_IFDIR);
             EXPECT_EQ(folder.read("shots/shot.png/kept"), "x");
         }},
    });
}

// A device node can be made by root alone; the null device's numbers make it harmless.
TEST(SnapshotLanding, ADeviceIsRefusedAndLeftAlone) {
    // Skipped and not failed for an ordinary user, because mknod would be refused before the
    // snapshot is even tried.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "making a device node needs root";
    }
    // The kind is combined with the permission bits and captured by value, so one helper makes
    // both the character and the block device.
    const auto device = [](mode_t kind) {
        return [kind](const TempFolder &, const std::filesystem::path &png) {
            ASSERT_EQ(::mknod(png.c_str(), kind | 0600, makedev(1, 3)), 0);
        };
    };
    const auto leftAs = [](mode_t kind) {
        return [kind](const TempFolder &folder) {
            EXPECT_EQ(kindAt(folder.native("shots/shot.png")), kind);
        };
    };
    expectLandings({
        {"a character device", device(S_IFCHR), false, zrhost::EXIT_FAILED,
         "a character device, not a regular file", true, leftAs(S_IFCHR)},
        {"a block device", device(S_IFBLK), false, zrhost::EXIT_FAILED,
         "a block device, not a regular file", true, leftAs(S_IFBLK)},
    });
}

// The name may change between the command's look and the picture's landing: the writer looks
// again itself, just before it lands.
TEST(SnapshotLanding, TheWriterLooksAtTheNameItselfBeforeItLands) {
    // One pixel is enough, as the rows look only at where the picture lands and not at what it
    // shows.
    const standin::Picture picture{1, 1, {0x00FF8800}};
    // The problem is the writer's whole answer, without the command's "no snapshot written to" in
    // front, and an empty one means success. The last field is the kind that must stand at the
    // name afterwards.
    const struct {
        const char *label;
        std::function<void(const TempFolder &, const std::filesystem::path &)> arrange;
        std::string problem;
        mode_t left;
    } cases[] = {
        {"nothing there", [](const TempFolder &, const auto &) {}, "", S_IFREG},
        {"a regular file",
         [](const TempFolder &folder, const auto &) { folder.write("p.png", "x"); }, "", S_IFREG},
        {"a symlink",
         [](const TempFolder &folder, const auto &png) {
             std::filesystem::create_symlink(folder.native("absent.png"), png);
         },
         "a symbolic link, not a regular file", S_IFLNK},
        {"a FIFO",
         [](const TempFolder &, const auto &png) { ASSERT_EQ(::mkfifo(png.c_str(), 0600), 0); },
         "a FIFO, not a regular file", S_IFIFO},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        TempFolder folder;
        const std::filesystem::path png = folder.native("p.png");
        row.arrange(folder, png);
        // Calls the writer directly, with no command before it to refuse the name, so the refusal
        // in the link and FIFO rows must be the writer's own.
        EXPECT_EQ(standin::writePng(picture, png.string()), row.problem);
        EXPECT_EQ(kindAt(png), row.left);
        // The writer must clear away its temporary file whether it landed or refused.
        EXPECT_EQ(namesIn(folder.native()), std::set<std::string>{"p.png"});
    }
}

} // namespace
