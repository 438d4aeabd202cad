// What tests of the clean-up of stale temporary files need: the host's name as temporary names
// carry it, a process id that surely runs no process, and ages set on purpose.
#pragma once

#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

inline std::string hostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) {
        throw std::runtime_error("no host name");
    }
    return name;
}

// The id of a child that has ended and been reaped: no process runs under it.
inline pid_t endedProcessId() {
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::runtime_error("no child process");
    }
    if (child == 0) {
        std::_Exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Sets the last modification of the name itself (a symlink's own, not its target's).
inline bool setAge(const std::string &nativePath, std::time_t seconds) {
    const timespec now{std::time(nullptr), 0};
    const timespec then{now.tv_sec - seconds, 0};
    const timespec times[2] = {now, then};
    return ::utimensat(AT_FDCWD, nativePath.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

} // namespace testsupport
