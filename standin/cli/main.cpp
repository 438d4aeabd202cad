#include <unistd.h>

#include <iostream>

#include "standin/cli/zrhost.h"

int main(int argc, char **argv) {
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        return zrhost::run(arguments, {std::cout, std::cerr, isatty(STDOUT_FILENO) == 1});
    } catch (const std::exception &error) {
        std::cerr << "zrhost: " << error.what() << '\n';
        return zrhost::EXIT_FAILED;
    }
}
