#include "platform/fault_injection.h"

#include <array>
#include <mutex>

namespace platform {
namespace {

constexpr std::size_t OPERATION_COUNT = static_cast<std::size_t>(Operation::UnnamedFile) + 1;

struct PendingFaults {
    std::mutex lock;
    // Calls left until the failing one; 0 when nothing is armed.
    std::array<int, OPERATION_COUNT> callsLeft{};
};

PendingFaults &pendingFaults() {
    static PendingFaults faults;
    return faults;
}

} // namespace

void failNthCall(Operation op, int n) {
    PendingFaults &faults = pendingFaults();
    std::lock_guard guard(faults.lock);
    faults.callsLeft[static_cast<std::size_t>(op)] = n > 0 ? n : 0;
}

void clearFaults() {
    PendingFaults &faults = pendingFaults();
    std::lock_guard guard(faults.lock);
    faults.callsLeft.fill(0);
}

bool faultPending(Operation op) {
    PendingFaults &faults = pendingFaults();
    std::lock_guard guard(faults.lock);
    return faults.callsLeft[static_cast<std::size_t>(op)] != 0;
}

bool detail::injectedFault(Operation op) {
    PendingFaults &faults = pendingFaults();
    std::lock_guard guard(faults.lock);
    int &left = faults.callsLeft[static_cast<std::size_t>(op)];
    if (left == 0)
        return false;
    --left;
    return left == 0;
}

} // namespace platform
