#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "standin/cli/zrhost.h"

namespace {

zrhost::Console systemConsole() {
    zrhost::Console console{std::cout, std::cerr};
    console.terminal = isatty(STDOUT_FILENO) == 1;
    winsize size{};
    // A terminal that gives no size, or zero columns, leaves console.columns at its default.
    if (console.terminal && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        console.columns = size.ws_col;
    }
    return console;
}

// The command's status, unless what it printed did not all reach stdout (a full disk, a closed
// pipe): a result the user never got is no success, whatever the command did.
int afterOutput(int status) {
    // The last of the output leaves the buffers here; the reason of its failure is the write's.
    errno = 0;
    std::cout.flush();
    const bool flushed = std::fflush(stdout) == 0;
    const int reason = errno;
    if (flushed && std::ferror(stdout) == 0 && std::cout.good()) {
        return status;
    }
    std::cerr << "zrhost: cannot write to stdout: "
              << (reason != 0 ? std::strerror(reason) : "a write failed") << '\n';
    return zrhost::EXIT_FAILED;
}

} // namespace

int main(int argc, char **argv) {
    int status = zrhost::EXIT_FAILED;
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        status = zrhost::run(arguments, systemConsole());
    } catch (const std::exception &error) {
        std::cerr << "zrhost: " << error.what() << '\n';
    }
    return afterOutput(status);
}
