/*
 * Hands the words after the program name and a description of the console to zrhost::run and
 * returns its result as the exit status; a std::exception that escapes becomes one line on
 * standard error.
 */
#include <sys/ioctl.h>
#include <unistd.h>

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

} // namespace

int main(int argc, char **argv) {
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        return zrhost::run(arguments, systemConsole());
    } catch (const std::exception &error) {
        std::cerr << "zrhost: " << error.what() << '\n';
        return zrhost::EXIT_FAILED;
    }
}
