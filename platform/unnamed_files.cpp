#include "platform/unnamed_files.h"

#include "platform/system_calls.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

using Naming = sys::UnnamedNaming;

// Without /proc an unnamed file could not be named where the kernel refuses the descriptor
// way, and that is known only at the first landing: too late to begin the file with a name.
bool procNamesDescriptors() {
    static const bool available = sys::access("/proc/self/fd", X_OK) == 0;
    return available;
}

std::error_code lastError() { return {errno, std::generic_category()}; }

std::error_code linkByDescriptor(int fd, const std::string &nativePath) {
    if (sys::linkat(fd, "", AT_FDCWD, nativePath.c_str(), AT_EMPTY_PATH) == 0)
        return {};
    return lastError();
}

std::error_code linkThroughProc(int fd, const std::string &nativePath) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (sys::linkat(AT_FDCWD, link, AT_FDCWD, nativePath.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return {};
    return lastError();
}

} // namespace

bool detail::unnamedFilesMayBeUsed() { return procNamesDescriptors(); }

std::error_code detail::linkUnnamedFile(int fd, const std::string &nativePath) {
    std::atomic<Naming> &learntNaming = sys::learntNaming();
    const Naming naming = learntNaming.load(std::memory_order_relaxed);
    if (naming == Naming::ThroughProc)
        return linkThroughProc(fd, nativePath);
    const std::error_code error = linkByDescriptor(fd, nativePath);
    if (naming == Naming::ByDescriptor)
        return error;
    // The first landing: a kernel that keeps the descriptor way to privileged processes refuses
    // it as EPERM or ENOENT; anything else (a name taken, say) tells nothing about the kernel.
    if (!error) {
        learntNaming.store(Naming::ByDescriptor, std::memory_order_relaxed);
        return error;
    }
    if (error != std::errc::operation_not_permitted &&
        error != std::errc::no_such_file_or_directory)
        return error;
    learntNaming.store(Naming::ThroughProc, std::memory_order_relaxed);
    return linkThroughProc(fd, nativePath);
}

} // namespace platform
