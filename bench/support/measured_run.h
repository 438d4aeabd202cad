// A command run as a child process for a bench: its wall-clock time from fork to reaped exit,
// its own peak resident memory as wait4 reports it, and its exit status. Its output goes
// nowhere, as a batch run's would go to a file.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace bench {

struct Measure {
    double seconds = 0;
    long peakKiB = 0;
    int status = -1;
};

enum class Errors { Shown, Dropped };

// The program is found on PATH when arguments[0] names no folder.
inline Measure runMeasured(const std::vector<std::string> &arguments,
                           Errors errors = Errors::Shown) {
    std::vector<char *> argv;
    for (const std::string &argument : arguments) {
        argv.push_back(const_cast<char *>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child < 0) {
        return {};
    }
    if (child == 0) {
        std::FILE *sink = std::fopen("/dev/null", "w");
        if (sink != nullptr) {
            ::dup2(::fileno(sink), STDOUT_FILENO);
            if (errors == Errors::Dropped) {
                ::dup2(::fileno(sink), STDERR_FILENO);
            }
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(child, &status, 0, &usage);
    Measure measure;
    measure.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    measure.peakKiB = usage.ru_maxrss;
    measure.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return measure;
}

} // namespace bench
