#include "exporter/core/ordered_batch.h"

#include <algorithm>

namespace exporter {

namespace {

constexpr std::size_t MAX_THREADS = 4;
constexpr std::size_t MIN_TASKS_FOR_THREADS = 2;

} // namespace

std::size_t batchHelpers(std::size_t count) {
    const std::size_t cores = std::thread::hardware_concurrency();
    if (count < MIN_TASKS_FOR_THREADS || cores < 2) {
        return 0;
    }
    return std::min(cores, MAX_THREADS) - 1;
}

} // namespace exporter
