// Ctrl-C during a real export: the built zrhost runs as a child, and the signal comes once the
// first file's progress line has printed, or once the scene's working copy stands in its folder.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/support/exec_program.h"
#include "tests/support/patterned_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testsupport;

// Large enough that files are still waiting when the signal arrives, because the test requires
// fewer than this many on disk afterwards. The indices run from 0 to 1999, so four digits are
// enough for each name.
constexpr int IMAGES = 2000;

// Pads the index with zeros, so 0 gives img0000.tga. The img prefix matters as well: the test
// counts exported images by it.
std::string imageName(int index) {
    char name[32];
    std::snprintf(name, sizeof name, "img%04d.tga", index);
    return name;
}

struct Child {
    // The raw status from waitpid, to be read with WIFEXITED and WEXITSTATUS, not an exit code as
    // it stands.
    int status = 0;
    std::string err;
};

// Runs zrhost with the arguments, sends the signal when the stdout line that ends with trigger
// for the given time has printed, and waits for its end.
Child runAndSignal(const std::vector<std::string> &arguments, const std::string &trigger,
                   int occurrence, int signal) {
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        ADD_FAILURE() << "no pipes";
        return {};
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        for (const int fd : {out[0], out[1], err[0], err[1]}) {
            ::close(fd);
        }
        testsupport::execProgram(ZRHOST_BINARY, arguments);
    }
    ::close(out[1]);
    ::close(err[1]);
    std::string line;
    bool signalled = false;
    char byte = 0;
    while (::read(out[0], &byte, 1) == 1) {
        if (byte != '\n') {
            line += byte;
            continue;
        }
        if (!signalled && line.ends_with(trigger) && --occurrence == 0) {
            ::kill(child, signal);
            signalled = true;
        }
        line.clear();
    }
    EXPECT_TRUE(signalled) << "no progress line ended with " << trigger;
    Child result;
    char buffer[4096];
    for (ssize_t got; (got = ::read(err[0], buffer, sizeof buffer)) > 0;) {
        result.err.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(out[0]);
    ::close(err[0]);
    ::waitpid(child, &result.status, 0);
    return result;
}

// The working copies of the scene (reserved files ending in "zr_") in a folder.
std::vector<std::string> workingCopiesIn(const std::filesystem::path &folder) {
    std::vector<std::string> copies;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(platform::WORKING_COPY_SUFFIX)) {
            copies.push_back(name);
        }
    }
    return copies;
}

// Runs zrhost with the arguments, its output going to files in outputs, and waits for its end;
// when watched is given, sends the signal as soon as a working copy of the scene stands there.
// signalled tells whether the copy was seen before the run ended.
struct WatchedChild {
    int status = 0;
    bool signalled = false;
    std::string err;
};
WatchedChild runZrhost(const std::vector<std::string> &arguments,
                       const std::filesystem::path &outputs,
                       const std::optional<std::filesystem::path> &watched = std::nullopt,
                       int signal = 0) {
    const std::string out = (outputs / "child.out").string();
    const std::string err = (outputs / "child.err").string();
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int outFd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(outFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        testsupport::execProgram(ZRHOST_BINARY, arguments);
    }
    WatchedChild result;
    if (!watched) {
        ::waitpid(child, &result.status, 0);
    }
    // Looks until the copy is there or the run has ended, whichever comes first.
    while (watched && ::waitpid(child, &result.status, WNOHANG) == 0) {
        if (!workingCopiesIn(*watched).empty()) {
            ::kill(child, signal);
            result.signalled = true;
            ::waitpid(child, &result.status, 0);
            break;
        }
        ::usleep(100);
    }
    result.err = readFile(err);
    return result;
}

// A scene whose step is long enough to be interrupted: many lines, each rewritten and stepped.
std::string longScene() {
    std::string text = "FrameRange 1 1\n";
    for (int line = 0; line < 200000; ++line) {
        text += "Comment line " + std::to_string(line) + " of a long scene\n";
    }
    return text;
}

// The scene's working copy lies in the scenes folder while the scene step runs. Ctrl-C there
// removes the run's own copy before the run ends; a run killed outright leaves it, and the next
// export into the folder removes it as it removes a temporary file an ended writer left.
TEST(Interruption, NoWorkingCopyOfTheSceneOutlastsTheRunThatMadeIt) {
    const struct {
        const char *label;
        int signal;
        int status; // the run's exit status; 0 for a run the signal killed
    } cases[] = {
        {"Ctrl-C", SIGINT, 130},
        {"SIGTERM", SIGTERM, 143},
        {"SIGKILL", SIGKILL, 0},
    };
    const std::string scene = longScene();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const std::string scenePath = folder.write("content/scenes/long.zrs", scene);
        std::filesystem::create_directories(folder.native("install"));
        const std::vector<std::string> arguments = {"export",    scenePath,
                                                    "--project", "long",
                                                    "--to",      folder.native("out").string(),
                                                    "--install", folder.native("install").string(),
                                                    "--temp",    folder.native().string()};
        const std::filesystem::path scenes = folder.native("out/scenes/long");

        const WatchedChild child = runZrhost(arguments, folder.native(), scenes, c.signal);

        ASSERT_TRUE(child.signalled) << "the scene step ended before its copy was seen";
        if (c.status != 0) {
            ASSERT_TRUE(WIFEXITED(child.status)) << child.err;
            EXPECT_EQ(WEXITSTATUS(child.status), c.status) << child.err;
            EXPECT_NE(child.err.find("zrhost: interrupted: "), std::string::npos) << child.err;
            EXPECT_EQ(workingCopiesIn(scenes), std::vector<std::string>());
            continue;
        }
        ASSERT_TRUE(WIFSIGNALED(child.status));
        EXPECT_NE(workingCopiesIn(scenes), std::vector<std::string>())
            << "a run killed outright removes nothing";
        const WatchedChild next = runZrhost(arguments, folder.native());
        ASSERT_TRUE(WIFEXITED(next.status));
        EXPECT_EQ(WEXITSTATUS(next.status), 0) << next.err;
        EXPECT_EQ(workingCopiesIn(scenes), std::vector<std::string>());
        EXPECT_TRUE(std::filesystem::is_regular_file(scenes / "long.zrs"));
    }
}

// `list` saves and rewrites copies of the scene in the temp folder; one killed there leaves them,
// and the next list removes them.
TEST(Interruption, TheNextListRemovesTheSceneCopiesAKilledListLeft) {
    for (const int signal : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(signal == SIGINT ? "Ctrl-C" : "SIGKILL");
        TempFolder folder;
        const std::string scenePath = folder.write("content/scenes/long.zrs", longScene());
        std::filesystem::create_directories(folder.native("install"));
        std::filesystem::create_directories(folder.native("temp"));
        const std::vector<std::string> arguments = {"list",      scenePath,
                                                    "--to",      folder.native("out").string(),
                                                    "--install", folder.native("install").string(),
                                                    "--temp",    folder.native("temp").string()};

        const WatchedChild killed =
            runZrhost(arguments, folder.native(), folder.native("temp"), signal);
        ASSERT_TRUE(killed.signalled) << "the list ended before its copies were seen";
        ASSERT_TRUE(WIFSIGNALED(killed.status));
        ASSERT_NE(workingCopiesIn(folder.native("temp")), std::vector<std::string>());

        const WatchedChild next = runZrhost(arguments, folder.native());
        ASSERT_TRUE(WIFEXITED(next.status));
        EXPECT_EQ(WEXITSTATUS(next.status), 0) << next.err;
        EXPECT_EQ(workingCopiesIn(folder.native("temp")), std::vector<std::string>());
    }
}

TEST(Interruption, AnInterruptedExportLeavesWholeFilesAndSaysHowMany) {
    struct Case {
        const char *label;
        int signal;
        int status;
        bool earlierLog;
        bool sceneBefore; // a scene of a few of the images is exported first, in the same run
    };
    const Case cases[] = {
        {"Ctrl-C", SIGINT, 130, false, false},
        {"SIGTERM", SIGTERM, 143, false, false},
        {"Ctrl-C over an earlier run's logs", SIGINT, 130, true, false},
        {"Ctrl-C in the second of two scenes", SIGINT, 130, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        std::string sceneText = "FrameRange 1 1\n";
        for (int i = 0; i < IMAGES; ++i) {
            folder.write("content/images/" + imageName(i), patterned(4096 + i));
            sceneText += "TextureImage images/" + imageName(i) + "\n";
        }
        const auto scene = folder.write("content/scenes/many.zrs", sceneText);
        std::filesystem::create_directories(folder.native("install"));
        if (c.earlierLog) {
            folder.write("out/logs/many/mod_hist.log", "an earlier run's\r\n");
        }
        std::vector<std::string> arguments = {"export", scene};
        if (c.sceneBefore) {
            arguments.insert(arguments.begin() + 1,
                             folder.write("content/scenes/few.zrs",
                                          "TextureImage images/" + imageName(0) +
                                              "\nTextureImage images/" + imageName(1) + "\n"));
        } else {
            arguments.insert(arguments.end(), {"--project", "many"});
        }
        arguments.insert(arguments.end(),
                         {"--to", folder.native("out").string(), "--install",
                          folder.native("install").string(), "--temp", folder.native().string()});
        const Child child =
            runAndSignal(arguments, "] " + imageName(0), c.sceneBefore ? 2 : 1, c.signal);
        ASSERT_TRUE(WIFEXITED(child.status)) << child.err;
        EXPECT_EQ(WEXITSTATUS(child.status), c.status) << child.err;

        int written = 0;
        for (const auto &entry :
             std::filesystem::recursive_directory_iterator(folder.native("out"))) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.starts_with(".zr-") || name.ends_with(".part")) << entry.path();
            if (entry.is_regular_file() && name.starts_with("img")) {
                EXPECT_EQ(readFile(entry.path()), readFile(folder.native("content/images/" + name)))
                    << entry.path();
                ++written;
            }
        }
        EXPECT_GT(written, 0);
        EXPECT_LT(written, IMAGES);
        // The count is what the run reported written when the signal came: at least the first
        // file, whose line had printed, and no more than are there (the module may have written
        // a few ahead of what it reported, each whole too).
        const std::string said = "zrhost: interrupted: at least ";
        const std::size_t at = child.err.find(said);
        ASSERT_NE(at, std::string::npos) << child.err;
        const int told = std::atoi(child.err.c_str() + at + said.size());
        EXPECT_GE(told, c.sceneBefore ? 3 : 1) << child.err;
        EXPECT_LE(told, written) << child.err;
        EXPECT_NE(child.err.find(std::to_string(told) + (told == 1 ? " file" : " files") +
                                 " written, each whole; the export is incomplete"),
                  std::string::npos)
            << child.err;
        EXPECT_EQ(child.err.find("from an earlier run") != std::string::npos, c.earlierLog)
            << child.err;
    }
}

} // namespace
