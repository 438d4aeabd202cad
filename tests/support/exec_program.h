// A program run in a child process the test forked, where a signal, a stdout that cannot be
// written or a second process is what the test is about: called in the child once its
// descriptors are set up, it never returns (127 when the program cannot be run).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testsupport {

[[noreturn]] inline void execProgram(const char *program,
                                     const std::vector<std::string> &arguments) {
    std::vector<char *> argv{const_cast<char *>(program)};
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    ::execv(program, argv.data());
    std::_Exit(127);
}

} // namespace testsupport
