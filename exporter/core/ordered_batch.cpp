/*
 * Decides how many helper threads a batch gets, counting the caller's thread as one of at most
 * four.
 */
#include "exporter/core/ordered_batch.h"

#include <algorithm>

namespace exporter {

namespace {

constexpr std::size_t MAX_THREADS = 4;
constexpr std::size_t MIN_TASKS_FOR_THREADS = 2;

} // namespace

std::size_t helperThreads() {
    // hardware_concurrency may report 0; raising it to 1 keeps the subtraction below from
    // wrapping.
    const std::size_t cores = std::max<std::size_t>(std::thread::hardware_concurrency(), 1);
    return std::min(cores, MAX_THREADS) - 1;
}

std::size_t batchHelpers(std::size_t count) {
    return count < MIN_TASKS_FOR_THREADS ? 0 : helperThreads();
}

} // namespace exporter
