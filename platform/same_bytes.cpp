#include "platform/native_file.h"
#include "platform/system_calls.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace platform::detail {

namespace {

// Compared a large piece at a time: a re-export of a large image reads each side in few calls.
constexpr std::size_t PIECE = std::size_t{1} << 20;

// Reads count bytes at offset, however many calls it takes; false on an error or an early end.
bool readFully(int fd, char *buffer, std::size_t count, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got =
            sys::pread(fd, buffer + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// The file at the destination's name itself (never through a link), opened for reading when it
// is still a regular file of size bytes; -1 otherwise.
int openRegularOfSize(std::string_view destHostPath, std::uint64_t size) {
    const std::string native = toNativePath(destHostPath);
    const int destination =
        sys::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (destination < 0)
        return -1;
    struct stat status {};
    if (sys::fstat(destination, &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) != size) {
        sys::close(destination);
        return -1;
    }
    return destination;
}

// The destination, seen to be a regular file of size bytes, is one still and holds the same
// bytes as the open file fd.
bool regularFileHoldsSameBytes(std::string_view destHostPath, int fd, std::uint64_t size) {
    const int destination = openRegularOfSize(destHostPath, size);
    if (destination < 0)
        return false;
    bool same = true;
    if (size > 0) {
        // A small file is compared in buffers of its own size.
        const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(PIECE, size));
        const auto ours = std::make_unique_for_overwrite<char[]>(piece);
        const auto theirs = std::make_unique_for_overwrite<char[]>(piece);
        for (std::uint64_t at = 0; same && at < size; at += piece) {
            const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(piece, size - at));
            same = readFully(fd, ours.get(), count, at) &&
                   readFully(destination, theirs.get(), count, at) &&
                   std::memcmp(ours.get(), theirs.get(), count) == 0;
        }
    }
    sys::close(destination);
    return same;
}

} // namespace

bool destinationHoldsSameBytes(std::string_view destHostPath, int fd, std::uint64_t size,
                               const DestinationSeen &seen) {
    if (seen.known)
        return seen.regular && seen.regularSize == size &&
               regularFileHoldsSameBytes(destHostPath, fd, size);
    // Not through a link, and not a FIFO or a device: only a regular file at the name itself,
    // and of that size; only then is it opened and read.
    const auto named = namedFile(destHostPath);
    return named && named->regular && named->size == size &&
           regularFileHoldsSameBytes(destHostPath, fd, size);
}

bool regularFileHoldsBytes(std::string_view destHostPath, const char *bytes, std::size_t size) {
    const int destination = openRegularOfSize(destHostPath, size);
    if (destination < 0)
        return false;
    bool same = true;
    if (size > 0) {
        const auto theirs = std::make_unique_for_overwrite<char[]>(size);
        same = readFully(destination, theirs.get(), size, 0) &&
               std::memcmp(bytes, theirs.get(), size) == 0;
    }
    sys::close(destination);
    return same;
}

} // namespace platform::detail
