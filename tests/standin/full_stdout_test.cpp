// A command whose results cannot reach stdout (a full disk: /dev/full) says so on stderr and
// ends with status 1, whatever it did: the built zrhost runs as a child, its stdout on /dev/full.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/exec_program.h"
#include "tests/support/temp_folder.h"

namespace {

struct Child {
    // Stays -1 when the pipe cannot be made or a signal ends the child; no exit status can equal
    // it, so no expected value matches.
    int status = -1;
    std::string err;
};

// Runs zrhost with stdout opened on the given file and stderr on a pipe, gathers stderr to its
// end, then reaps the child, so err is complete when the status is returned.
Child runWithStdoutOn(const char *file, const std::vector<std::string> &arguments) {
    int err[2];
    if (::pipe(err) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int out = ::open(file, O_WRONLY);
        if (out < 0) {
            // Leaves without running exit handlers or flushing stdio buffers copied from the test
            // process; 126 differs from the 0 and 1 the cases expect.
            std::_Exit(126);
        }
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err[1], STDERR_FILENO);
        ::close(err[0]);
        ::close(err[1]);
        testsupport::execProgram(ZRHOST_BINARY, arguments);
    }
    ::close(err[1]);
    Child result;
    char buffer[4096];
    // Reads before waiting, as a child blocked on a full pipe would never end. End of file comes
    // only once no write end is open, hence the parent's own close above.
    for (ssize_t got; (got = ::read(err[0], buffer, sizeof buffer)) > 0;) {
        result.err.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(err[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

TEST(FullStdout, EveryCommandWhoseResultsAreLostEndsWithOne) {
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "this system has no /dev/full";
    }
    testsupport::TempFolder folder;
    folder.write("content/images/sky.tga", "sky");
    const std::string scene = folder.write("content/scenes/shot.zrs", "BGImage images/sky.tga\n");
    std::filesystem::create_directories(folder.native("install"));
    const std::vector<std::string> places = {"--install", folder.native("install").string(),
                                             "--temp", folder.native().string()};
    const auto with = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), places.begin(), places.end());
        return arguments;
    };
    const std::string out = folder.native("out").string();
    struct Case {
        const char *label;
        std::vector<std::string> arguments;
        int statusOnATerminal; // what the command ends with when its output reaches stdout
    };
    // The rows run in this order and share one folder: verify is given a scene path under out, so
    // the exports have to come before it.
    const Case cases[] = {
        {"--version", {"--version"}, 0},
        {"--help", {"--help"}, 0},
        {"export, a short summary", with({"export", scene, "--to", out, "--quiet"}), 0},
        {"export --json", with({"export", scene, "--to", out, "--json"}), 0},
        {"list", with({"list", scene, "--to", out}), 0},
        {"verify", {"verify", out + "/scenes/shot.zrs"}, 0},
        {"modules", {"modules"}, 0},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        // The same arguments run first where writes to stdout succeed. The assertion stops the
        // test if that goes wrong, so a 1 from the second run can be put down to the lost output.
        const Child reached = runWithStdoutOn("/dev/null", row.arguments);
        ASSERT_EQ(reached.status, row.statusOnATerminal) << reached.err;
        const Child lost = runWithStdoutOn("/dev/full", row.arguments);
        EXPECT_EQ(lost.status, 1) << lost.err;
        EXPECT_NE(lost.err.find("zrhost: cannot write to stdout: No space left on device"),
                  std::string::npos)
            << lost.err;
    }
}

} // namespace
