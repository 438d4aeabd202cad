// Internal to the platform layer: system calls that a signal may interrupt before they do anything.
#pragma once

#include <cerrno>

namespace platform::detail {

// Makes the call again for as long as it fails with EINTR (it returns -1 and sets errno), so
// that a signal handler never shows as a failed read or write; the result of the last call.
template <typename Call> auto repeatWhileInterrupted(Call call) {
    auto result = call();
    while (result == -1 && errno == EINTR)
        result = call();
    return result;
}

} // namespace platform::detail
