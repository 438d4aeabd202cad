#include "platform/fault_injection.h"
#include "platform/interrupted.h"
#include "platform/native_file.h"
#include "platform/platform.h"

#include <cerrno>
#include <unistd.h>

namespace platform {
namespace {

// Writes all count bytes; 0, or why not.
int writeAll(int fd, const char *data, std::size_t count) {
    while (count > 0) {
        const ssize_t written =
            detail::repeatWhileInterrupted([fd, data, count] { return ::write(fd, data, count); });
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return 0;
}

} // namespace

int writeWholeFile(std::string_view hostPath, const void *data, std::size_t size) {
    if (detail::injectedFault(Operation::OpenWrite))
        return EIO;
    detail::PendingFile pending;
    const int fd = detail::createPendingFile(hostPath, pending);
    if (fd < 0)
        return errno;
    const auto *bytes = static_cast<const char *>(data);
    int error = 0;
    if (detail::injectedFault(Operation::Write)) {
        error = EIO;
    } else if (detail::injectedFault(Operation::ShortWrite)) {
        // Half the bytes land, then the disk is full.
        error = writeAll(fd, bytes, size / 2);
        error = error != 0 ? error : ENOSPC;
    } else {
        error = writeAll(fd, bytes, size);
    }
    if (error != 0) {
        ::close(fd);
        detail::discardPendingFile(pending);
        return error;
    }
    int closeError = 0;
    const bool landed = detail::landPendingFile(pending, fd, [fd, &closeError] {
        if (::close(fd) != 0)
            closeError = errno;
        else if (detail::injectedFault(Operation::Close))
            closeError = EIO;
        return closeError == 0;
    });
    const int landingError = errno;
    if (landed)
        return 0;
    return closeError != 0 ? closeError : landingError;
}

} // namespace platform
