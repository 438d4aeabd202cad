#include "platform/side_by_side.h"

#include <algorithm>

namespace platform {

namespace {
constexpr std::size_t MAX_THREADS = 4;
constexpr std::size_t MIN_TASKS_FOR_THREADS = 2;
} // namespace

std::size_t helperThreads() {
    const std::size_t cores = std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
    return std::min(cores, MAX_THREADS) - 1;
}

std::size_t helpersFor(std::size_t count) {
    return count < MIN_TASKS_FOR_THREADS ? 0 : helperThreads();
}

} // namespace platform
