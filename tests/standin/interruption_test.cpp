// Ctrl-C during a real export: the built zrhost runs as a child, and the signal comes once the
// first file's progress line has printed.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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
    // fork copies unwritten stdio buffers into the child, so they are emptied first.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        // Descriptors 1 and 2 now refer to the pipes, so the child gives up the four originals and
        // zrhost starts without spare pipe ends.
        for (const int fd : {out[0], out[1], err[0], err[1]}) {
            ::close(fd);
        }
        std::vector<char *> argv{const_cast<char *>(ZRHOST_BINARY)};
        for (const std::string &argument : arguments) {
            argv.push_back(const_cast<char *>(argument.c_str()));
        }
        // execv finds the end of the list by this null. The other pointers borrow the strings in
        // arguments, which stay alive until the exec.
        argv.push_back(nullptr);
        ::execv(ZRHOST_BINARY, argv.data());
        // Reached if execv fails. _Exit skips the exit handlers copied from the test process, and
        // 127 matches none of the expected statuses.
        std::_Exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    std::string line;
    bool signalled = false;
    char byte = 0;
    // Reads one byte at a time so that the signal goes out as soon as the line's newline arrives.
    // The loop goes on after the signal until the pipe ends, which needs the parent's own write
    // end closed first.
    while (::read(out[0], &byte, 1) == 1) {
        if (byte != '\n') {
            line += byte;
            continue;
        }
        // The countdown moves on matching lines alone: with occurrence 2 the first match leaves 1
        // and the second reaches 0 and sends the signal. Once signalled is set, later matches are
        // ignored.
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

TEST(Interruption, AnInterruptedExportLeavesWholeFilesAndSaysHowMany) {
    struct Case {
        const char *label;
        int signal;
        // 128 plus the signal number: SIGINT is 2, giving 130, and SIGTERM is 15, giving 143.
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
            // Goes between the command and many.zrs, so the small scene is exported first. Both
            // scenes name image 0, which is why this case waits for the second occurrence of its
            // progress line.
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
        // A process killed by the signal itself fails here; zrhost has to catch it and exit with
        // its own status.
        ASSERT_TRUE(WIFEXITED(child.status)) << child.err;
        EXPECT_EQ(WEXITSTATUS(child.status), c.status) << child.err;

        int written = 0;
        for (const auto &entry :
             std::filesystem::recursive_directory_iterator(folder.native("out"))) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(name.starts_with(".zr-") || name.ends_with(".part")) << entry.path();
            // Logs and scenes lie under the same folder, so the prefix keeps them out of the
            // count. Each image found must equal its source byte for byte, so a half-written one
            // fails.
            if (entry.is_regular_file() && name.starts_with("img")) {
                EXPECT_EQ(readFile(entry.path()), readFile(folder.native("content/images/" + name)))
                    << entry.path();
                ++written;
            }
        }
        // Together the two bounds show that the signal landed in the middle of the export.
        EXPECT_GT(written, 0);
        EXPECT_LT(written, IMAGES);
        const std::string said = "zrhost: interrupted: " + std::to_string(written) +
                                 " files written, each whole; the export is incomplete";
        EXPECT_NE(child.err.find(said), std::string::npos) << child.err << written;
        EXPECT_EQ(child.err.find("from an earlier run") != std::string::npos, c.earlierLog)
            << child.err;
    }
}

} // namespace
