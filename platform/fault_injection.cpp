#include "platform/fault_injection.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

namespace platform {
namespace {

constexpr std::size_t OPERATION_COUNT = static_cast<std::size_t>(Operation::SourceEnd) + 1;

// Calls left until the failing one, per operation; 0 when nothing is armed. Every platform
// call asks, from every thread that writes files: an unarmed operation costs one load.
std::array<std::atomic<int>, OPERATION_COUNT> &callsLeft() {
    static std::array<std::atomic<int>, OPERATION_COUNT> left{};
    return left;
}

std::atomic<int> &callsLeft(Operation op) { return callsLeft()[static_cast<std::size_t>(op)]; }

// The hook a test installed; copies ask the flag alone, one load per chunk, until there is one.
struct ChunkHook {
    std::atomic<bool> installed{false};
    std::mutex mutex;
    std::function<void()> hook;
};

ChunkHook &chunkHook() {
    static ChunkHook hook;
    return hook;
}

} // namespace

void failNthCall(Operation op, int n) { callsLeft(op).store(n > 0 ? n : 0); }

void clearFaults() {
    for (std::atomic<int> &left : callsLeft())
        left.store(0);
}

bool faultPending(Operation op) { return callsLeft(op).load() != 0; }

void runBetweenChunks(std::function<void()> hook) {
    ChunkHook &installed = chunkHook();
    const std::lock_guard lock(installed.mutex);
    installed.installed.store(static_cast<bool>(hook));
    installed.hook = std::move(hook);
}

void detail::betweenChunks() {
    ChunkHook &installed = chunkHook();
    if (!installed.installed.load())
        return;
    const std::lock_guard lock(installed.mutex);
    if (installed.hook)
        installed.hook();
}

bool detail::injectedFault(Operation op) {
    std::atomic<int> &left = callsLeft(op);
    int expected = left.load();
    // Exactly one call, the nth, takes the count from 1 to 0, whichever thread makes it.
    while (expected > 0 && !left.compare_exchange_weak(expected, expected - 1)) {
    }
    return expected == 1;
}

} // namespace platform
