// A system-call fault armed for the life of one scope, for tests linked with the seamed platform
// (zr_test_support_seamed): a test cannot leave it armed for the next, and can assert that the
// path it meant to take was taken.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/system_call_faults.h"

namespace testsupport {

// What the armed call does: fails with an errno, moves half the bytes, or meets an end.
struct SystemCallFault {
    enum class Kind { Fail, Short, End };
    platform::SystemCall call;
    int n; // the nth call from now on
    Kind kind;
    int error = 0;            // for Fail; for Short, the error of the call after it, if any
    int times = 1;            // for Fail: this many calls from the nth on
    std::string pathEnd = {}; // for Fail, when set: counts only the calls for a path ending so
};

class ScopedSystemCallFault {
public:
    explicit ScopedSystemCallFault(const SystemCallFault &fault) : call_(fault.call) {
        switch (fault.kind) {
        case SystemCallFault::Kind::Fail:
            if (fault.pathEnd.empty())
                platform::failNthSystemCall(fault.call, fault.n, fault.error, fault.times);
            else
                platform::failNthSystemCallOn(fault.call, fault.pathEnd, fault.n, fault.error);
            break;
        case SystemCallFault::Kind::Short:
            platform::shortenNthSystemCall(fault.call, fault.n, fault.error);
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
inline SystemCallFault failingOn(platform::SystemCall call, std::string pathEnd, int n, int error) {
    return {call, n, SystemCallFault::Kind::Fail, error, 1, std::move(pathEnd)};
}
inline SystemCallFault shortened(platform::SystemCall call, int n, int thenError = 0) {
    return {call, n, SystemCallFault::Kind::Short, thenError};
}
inline SystemCallFault ending(platform::SystemCall call, int n) {
    return {call, n, SystemCallFault::Kind::End};
}

// A hook run just before the nth call of call from now on, for the life of one scope.
class ScopedSystemCallHook {
public:
    ScopedSystemCallHook(platform::SystemCall call, int n, std::function<void()> hook)
        : call_(call) {
        platform::runBeforeNthSystemCall(call, n, std::move(hook));
    }
    ScopedSystemCallHook(const ScopedSystemCallHook &) = delete;
    ScopedSystemCallHook &operator=(const ScopedSystemCallHook &) = delete;
    ~ScopedSystemCallHook() { platform::runBeforeNthSystemCall(call_, 0, {}); }

private:
    platform::SystemCall call_;
};

// A way of writing files forced for the life of one scope; the platform's own choice after it.
class ScopedWrittenFileWay {
public:
    explicit ScopedWrittenFileWay(platform::WrittenFileWay way) {
        platform::forceWrittenFileWay(way);
    }
    ScopedWrittenFileWay(const ScopedWrittenFileWay &) = delete;
    ScopedWrittenFileWay &operator=(const ScopedWrittenFileWay &) = delete;
    ~ScopedWrittenFileWay() { platform::forceWrittenFileWay(platform::WrittenFileWay::Probed); }
};

} // namespace testsupport
