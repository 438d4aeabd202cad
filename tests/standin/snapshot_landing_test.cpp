// Whatever `--snapshot` names, the picture lands as every written file does: beside its name
// until it is whole, then in place of what was there; a failure leaves what was there.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "standin/cli/zrhost.h"
#include "tests/support/scoped_fault.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_bound.h"

namespace {

using testsupport::TempFolder;

// The eight bytes that open every PNG file. None of them is zero, so the view made from the
// literal covers them all.
constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1a\n";
constexpr std::string_view EARLIER_BYTES = "an earlier picture";

struct Command {
    const char *label;
    // The arguments are made by a function because their paths lie in a folder that is created
    // anew for each run.
    std::function<std::vector<std::string>(const TempFolder &)> arguments;
    // The call of the platform's landing that puts the snapshot in place: the export's host
    // lands the scene's working copy first.
    int snapshotLanding;
};

std::vector<std::string> exportArguments(const TempFolder &folder) {
    return {"export",    folder.native("content/scenes/shot.zrs").string(),
            "--to",      folder.native("out").string(),
            "--install", folder.native("install").string(),
            "--temp",    folder.native().string()};
}

// Lists the direct entries by name, without descending. As a set the result does not depend on the
// order in which the directory is read.
std::set<std::string> namesIn(const std::filesystem::path &folder) {
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

bool isRegularFile(const std::filesystem::path &path) {
    struct stat info {};
    // lstat looks at the entry itself. With stat, a symlink left in place would pass as the
    // regular file it points to.
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

TEST(SnapshotLanding, TheSnapshotReplacesWhatWasThereOrLeavesItWhole) {
    // Each command meets each of the four cases, which makes eight runs. The number is the rename
    // that has to fail in order to hit the snapshot: the second for export, the first for gallery,
    // which has no scene to copy before it.
    const Command commands[] = {
        {"export", exportArguments, 2},
        {"gallery", [](const TempFolder &) { return std::vector<std::string>{"gallery"}; }, 1},
    };
    const struct {
        const char *label;
        std::function<void(const TempFolder &, const std::filesystem::path &png)> arrange;
        bool injectedFailure; // the landing of the snapshot fails
        int status;
        std::string problem; // after "no snapshot written to PATH: "; empty when written
        std::function<void(const TempFolder &)> check; // what else must hold afterwards
    } cases[] = {
        {"a FIFO without a reader",
         [](const TempFolder &, const auto &png) { ASSERT_EQ(::mkfifo(png.c_str(), 0600), 0); },
         false, zrhost::EXIT_SUCCEEDED, "", [](const TempFolder &) {}},
        {"a symlink to a file elsewhere",
         [](const TempFolder &folder, const auto &png) {
             // The earlier bytes must still be in elsewhere.png afterwards, so the picture has to
             // replace the link and not be written through it.
             folder.write("elsewhere.png", EARLIER_BYTES);
             std::filesystem::create_symlink(folder.native("elsewhere.png"), png);
         },
         false, zrhost::EXIT_SUCCEEDED, "",
         [](const TempFolder &folder) { EXPECT_EQ(folder.read("elsewhere.png"), EARLIER_BYTES); }},
        {"a folder",
         [](const TempFolder &folder, const auto &) { folder.write("shots/shot.png/kept", "x"); },
         false, zrhost::EXIT_FAILED, "Is a directory",
         [](const TempFolder &folder) {
             // A folder cannot be replaced by a file, so the run fails, and both the folder and
             // the file in it must still be there.
             EXPECT_TRUE(std::filesystem::is_directory(folder.native("shots/shot.png")));
             EXPECT_EQ(folder.read("shots/shot.png/kept"), "x");
         }},
        {"an earlier picture, and the landing fails",
         [](const TempFolder &folder, const auto &) {
             folder.write("shots/shot.png", EARLIER_BYTES);
         },
         true, zrhost::EXIT_FAILED, "Input/output error",
         [](const TempFolder &folder) {
             EXPECT_EQ(folder.read("shots/shot.png"), EARLIER_BYTES) << "byte for byte";
         }},
    };
    for (const Command &command : commands) {
        for (const auto &row : cases) {
            SCOPED_TRACE(std::string(command.label) + ", " + row.label);
            // A new folder for each run keeps the results of one case, such as a picture already
            // written, from deciding the next.
            TempFolder folder;
            folder.write("content/images/sky.tga", "sky");
            folder.write("content/scenes/shot.zrs", "BGImage images/sky.tga\n");
            // The folders must exist before the case is arranged: neither mkfifo nor
            // create_symlink makes the parent of its path.
            std::filesystem::create_directories(folder.native("install"));
            std::filesystem::create_directories(folder.native("shots"));
            const std::filesystem::path png = folder.native("shots/shot.png");
            row.arrange(folder, png);
            std::vector<std::string> arguments = command.arguments(folder);
            // The option is added after the command's own arguments, so both commands are tested
            // with the same snapshot path.
            arguments.insert(arguments.end(), {"--snapshot", png.string()});

            // A FIFO opened for writing would wait for a reader for ever: the run is bounded,
            // in a child process that leaves its error output in a file.
            const std::optional<int> status = testsupport::runTimeBounded([&] {
                // The fault is set up inside the bounded run, next to the call it should disturb,
                // so that its count of renames starts there and covers no step of the preparation.
                std::optional<testsupport::ScopedFault> fault;
                if (row.injectedFailure) {
                    fault.emplace(platform::Operation::Rename, command.snapshotLanding);
                }
                std::ostringstream out;
                std::ostringstream err;
                const int result = zrhost::run(arguments, {out, err});
                // The text is written to a file because the child's memory is gone when it ends;
                // the parent reads it back from there.
                folder.write("stderr.txt", err.str());
                // An injected fault that never fired turns the result into 99, which no row
                // expects. Otherwise a run that failed for another reason could pass for the one
                // intended.
                return fault && !fault->fired() ? 99 : result;
            });

            // No value means the time limit was reached, so there is no status to compare.
            ASSERT_TRUE(status.has_value()) << "zrhost did not finish";
            EXPECT_EQ(*status, row.status);
            const std::string errors = folder.read("stderr.txt");
            if (row.problem.empty()) {
                // A successful run must leave the error output empty, and the name must now hold a
                // regular file that begins as a PNG, whether a FIFO or a link stood there before.
                EXPECT_EQ(errors, "");
                EXPECT_TRUE(isRegularFile(png));
                EXPECT_TRUE(folder.read("shots/shot.png").starts_with(PNG_SIGNATURE));
            } else {
                // The line feed belongs to the text searched for, so nothing may follow the
                // problem on its line; other lines of error output are allowed.
                EXPECT_NE(errors.find("no snapshot written to " + png.string() + ": " +
                                      row.problem + "\n"),
                          std::string::npos)
                    << errors;
            }
            // The picture is first written beside its name, so a leftover would show up here as a
            // second entry. This holds after success and failure alike.
            EXPECT_EQ(namesIn(folder.native("shots")), std::set<std::string>{"shot.png"})
                << "no temporary file";
            row.check(folder);
        }
    }
}

} // namespace
