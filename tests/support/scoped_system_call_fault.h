// A system-call fault armed for the life of one scope, for tests linked with the seamed platform
// (zr_test_support_seamed): a test cannot leave it armed for the next, and can assert that the
// path it meant to take was taken.
#pragma once

#include "platform/system_call_faults.h"

namespace testsupport {

// What the armed call does: fails with an errno, moves half the bytes, or meets an end.
struct SystemCallFault {
    enum class Kind { Fail, Short, End };
    platform::SystemCall call;
    int n; // the nth call from now on
    Kind kind;
    int error = 0; // for Fail
    int times = 1; // for Fail: this many calls from the nth on
};

class ScopedSystemCallFault {
public:
    explicit ScopedSystemCallFault(const SystemCallFault &fault) : call_(fault.call) {
        switch (fault.kind) {
        case SystemCallFault::Kind::Fail:
            platform::failNthSystemCall(fault.call, fault.n, fault.error, fault.times);
            break;
        case SystemCallFault::Kind::Short:
            platform::shortenNthSystemCall(fault.call, fault.n);
            break;
        case SystemCallFault::Kind::End: platform::endNthSystemCall(fault.call, fault.n); break;
        }
    }
    ScopedSystemCallFault(const ScopedSystemCallFault &) = delete;
    ScopedSystemCallFault &operator=(const ScopedSystemCallFault &) = delete;
    ~ScopedSystemCallFault() { platform::failNthSystemCall(call_, 0, 0); }

    // True once every call the fault was armed for has been made.
    bool fired() const { return !platform::systemCallFaultPending(call_); }

private:
    platform::SystemCall call_;
};

// Shorthands for a table's rows.
inline SystemCallFault failing(platform::SystemCall call, int n, int error, int times = 1) {
    return {call, n, SystemCallFault::Kind::Fail, error, times};
}
inline SystemCallFault shortened(platform::SystemCall call, int n) {
    return {call, n, SystemCallFault::Kind::Short};
}
inline SystemCallFault ending(platform::SystemCall call, int n) {
    return {call, n, SystemCallFault::Kind::End};
}

} // namespace testsupport
