// A platform fault armed for the life of one scope, so that a test cannot leave it armed for
// the next, and can assert that the failure path it meant to take was taken.
#pragma once

#include <functional>
#include <utility>

#include "platform/fault_control.h"

namespace testsupport {

class ScopedFault {
public:
    // Makes the nth call of op from now on fail.
    ScopedFault(platform::Operation op, int n) : op_(op) { platform::failNthCall(op, n); }
    ScopedFault(const ScopedFault &) = delete;
    ScopedFault &operator=(const ScopedFault &) = delete;
    ~ScopedFault() { platform::failNthCall(op_, 0); }

    // True once the armed call has been made and failed.
    bool fired() const { return !platform::faultPending(op_); }

private:
    platform::Operation op_;
};

// A hook run between two chunks of every copy for the life of one scope.
class ScopedChunkHook {
public:
    explicit ScopedChunkHook(std::function<void()> hook) {
        platform::runBetweenChunks(std::move(hook));
    }
    ScopedChunkHook(const ScopedChunkHook &) = delete;
    ScopedChunkHook &operator=(const ScopedChunkHook &) = delete;
    ~ScopedChunkHook() { platform::runBetweenChunks({}); }
};

} // namespace testsupport
