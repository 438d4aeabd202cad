// Runs an operation that could block for ever (a FIFO without a writer, a device without an
// end) in a child process that an alarm ends after a few seconds, so that a test fails
// instead of hanging.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

inline constexpr unsigned TIME_BOUND_SECONDS = 10;

// The value the operation returned (0 to 255) in the child, or nothing when the child did not
// finish in time or ended otherwise. Files the operation writes are there for the caller.
inline std::optional<int> runTimeBounded(const std::function<int()> &operation) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        return std::nullopt;
    }
    if (child == 0) {
        ::alarm(TIME_BOUND_SECONDS);
        std::_Exit(operation());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    if (!WIFEXITED(status)) {
        return std::nullopt;
    }
    return WEXITSTATUS(status);
}

} // namespace testsupport
