#include "platform/side_by_side.h"

#include <algorithm>

namespace platform {

namespace {
constexpr std::size_t MAX_THREADS = 4;
constexpr std::size_t MIN_TASKS_FOR_THREADS = 2;
} // namespace

// Counted once: the system reads a file for the count, and the scan asks for every chunk.
std::size_t helperThreads() {
    static const std::size_t helpers =
        std::min(std::max<std::size_t>(std::thread::hardware_concurrency(), 1), MAX_THREADS) - 1;
    return helpers;
}

std::size_t helpersFor(std::size_t count) {
    return count < MIN_TASKS_FOR_THREADS ? 0 : helperThreads();
}

} // namespace platform
