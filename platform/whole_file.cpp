/*
 * Writes a buffer out as one whole file, and reads regular files through a descriptor the reader
 * owns. The write puts every byte into a WrittenFile and lands it only if all were taken, so after
 * a failed write the destination keeps what it held. The reader remembers a failed read, and later
 * reads then return 0.
 */
#include "platform/interrupted.h"
#include "platform/native_file.h"
#include "platform/platform.h"
#include "platform/system_calls.h"

#include <cerrno>
#include <unistd.h>

namespace platform {
namespace {

// Writes all count bytes; why not when it could not.
std::error_code writeAll(int fd, const char *data, std::size_t count) {
    while (count > 0) {
        const ssize_t written = detail::repeatWhileInterrupted(
            [fd, data, count] { return sys::write(fd, data, count); });
        if (written < 0)
            return {errno, std::generic_category()};
        // A write that takes nothing sets no errno and would repeat forever, so it counts as an
        // I/O error.
        if (written == 0)
            return std::make_error_code(std::errc::io_error);
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return {};
}

} // namespace

int writeWholeFile(std::string_view hostPath, const void *data, std::size_t size) {
    std::error_code error;
    WrittenFile file = WrittenFile::create(hostPath, error);
    if (error)
        return error.value();
    error = writeAll(file.descriptor(), static_cast<const char *>(data), size);
    if (!error)
        error = file.land();
    return error.value();
}

FileReader::~FileReader() {
    if (fd_ >= 0)
        sys::close(fd_);
}

bool FileReader::open(std::string_view hostPath, int &error) {
    detail::FileStamp stamp;
    // Cleared so that an older call's errno is not reported; a refusal that leaves it 0 becomes
    // ENOENT.
    errno = 0;
    fd_ = detail::openRegularFile(hostPath, stamp);
    if (fd_ < 0) {
        error = errno != 0 ? errno : ENOENT;
        return false;
    }
    state_ = detail::stateOf(stamp);
    return true;
}

std::size_t FileReader::read(char *buffer, std::size_t count) {
    std::size_t done = 0;
    while (!failed_ && fd_ >= 0 && done < count) {
        const ssize_t got = detail::repeatWhileInterrupted(
            [this, buffer, done, count] { return sys::read(fd_, buffer + done, count - done); });
        if (got < 0 && detail::readsMayBlock(fd_, errno))
            continue;
        if (got < 0)
            failed_ = true;
        // The end of the file stops here without setting failed_. Either way the bytes already
        // read are counted in the result.
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace platform
