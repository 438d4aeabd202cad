#include "platform/interrupted.h"
#include "platform/native_file.h"
#include "platform/platform.h"
#include "platform/system_calls.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {
namespace {

// Large enough for a whole object of the usual size, small enough to keep memory flat.
constexpr std::size_t BUFFER_SIZE = std::size_t{64} << 10;

bool fitsFileOffset(std::uint64_t offset) {
    return offset <= static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
}

// Writes all count bytes at offset: 0, or the errno value of the failure.
int writeAllAt(int fd, const char *data, std::size_t count, std::uint64_t offset) {
    while (count > 0) {
        const ssize_t written = detail::repeatWhileInterrupted(
            [&] { return sys::pwrite(fd, data, count, static_cast<off_t>(offset)); });
        if (written <= 0)
            // A write that moves nothing and reports no error has met a full disk.
            return written < 0 ? errno : ENOSPC;
        const auto landed = static_cast<std::size_t>(written);
        data += landed;
        count -= landed;
        offset += landed;
    }
    return 0;
}

} // namespace

BinaryFile::~BinaryFile() { discard(); }

bool BinaryFile::open(std::string_view hostPath, Mode mode, const DestinationSeen &seen) {
    discard();
    failed_ = false;
    changed_ = false;
    failure_ = {};
    landed_ = false;
    landedState_.reset();
    writtenEnd_ = 0;
    mode_ = mode;
    bufferStart_ = 0;
    bufferLength_ = 0;
    position_ = 0;
    if (mode == Mode::Read) {
        errno = 0;
        fd_ = detail::openRegularFile(hostPath, opened_);
        // What is no regular file is not there for the export, as a missing file is not.
        if (fd_ < 0)
            fail(WriteStep::Read, errno != 0 ? errno : ENOENT);
    } else {
        destination_ = hostPath;
        seen_ = seen;
        notBegun_ = seen.known && seen.regular;
        if (!notBegun_)
            begin();
    }
    if (isOpen() && !buffer_)
        buffer_ = std::make_unique_for_overwrite<char[]>(BUFFER_SIZE);
    return isOpen();
}

// Writing: the new file begun; false when it cannot be.
bool BinaryFile::begin() {
    notBegun_ = false;
    std::error_code error;
    written_ = WrittenFile::create(destination_, error);
    fd_ = written_.descriptor();
    if (fd_ < 0)
        fail(WriteStep::Create, error.value());
    return fd_ >= 0;
}

void BinaryFile::fail(WriteStep step, int error) {
    if (!failed_)
        failure_ = {step, error};
    failed_ = true;
}

// Reading: the buffer refilled from the current position; false at the end or on a failure.
// A short read is read on until the size the file had when it was opened, so that a buffer left
// short of that is the end of the file; at that size no further call looks for the end.
bool BinaryFile::fill() {
    bufferStart_ = position_;
    bufferLength_ = 0;
    bool readFailed = false;
    while (bufferLength_ < BUFFER_SIZE) {
        const ssize_t count = detail::repeatWhileInterrupted([this] {
            return sys::pread(fd_, buffer_.get() + bufferLength_, BUFFER_SIZE - bufferLength_,
                              static_cast<off_t>(position_ + bufferLength_));
        });
        if (count < 0 && detail::readsMayBlock(fd_, errno))
            continue;
        if (count < 0) {
            fail(WriteStep::Read, errno);
            readFailed = true;
        }
        if (count <= 0)
            break;
        bufferLength_ += static_cast<std::size_t>(count);
        if (bufferStart_ + bufferLength_ >= opened_.size)
            break;
    }
    // The end met before the size the file had when it was opened: it was cut short. Met at
    // or past that size, the file must not have changed since, or what was read is a mix of
    // two files. A read that failed met no end: it is a failure, not a change.
    const std::uint64_t end = bufferStart_ + bufferLength_;
    if (!readFailed && (bufferLength_ < BUFFER_SIZE || end >= opened_.size) &&
        (end < opened_.size || !detail::unchangedSince(fd_, opened_))) {
        fail(WriteStep::Read, 0);
        changed_ = true;
    }
    return bufferLength_ > 0;
}

std::size_t BinaryFile::read(void *buffer, std::size_t count) {
    if (fd_ < 0 || mode_ != Mode::Read || count == 0)
        return 0;
    auto *out = static_cast<char *>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const bool buffered = position_ >= bufferStart_ && position_ < bufferStart_ + bufferLength_;
        if (!buffered && !fill())
            break;
        const std::size_t offset = static_cast<std::size_t>(position_ - bufferStart_);
        const std::size_t piece = std::min(count - done, bufferLength_ - offset);
        std::memcpy(out + done, buffer_.get() + offset, piece);
        done += piece;
        position_ += piece;
    }
    return done;
}

// Writing: the buffered bytes to the file, begun first if need be; the buffer is empty
// afterwards.
bool BinaryFile::flush() {
    if (notBegun_ && !begin()) {
        failed_ = true;
    } else if (bufferLength_ > 0) {
        if (const int error = writeAllAt(fd_, buffer_.get(), bufferLength_, bufferStart_))
            fail(WriteStep::Write, error);
    }
    bufferStart_ = position_;
    bufferLength_ = 0;
    return !failed_;
}

// Writing: count bytes at the current position, into the buffer where they fit its window.
void BinaryFile::put(const char *data, std::size_t count) {
    const bool inWindow = position_ >= bufferStart_ && position_ <= bufferStart_ + bufferLength_ &&
                          position_ - bufferStart_ + count <= BUFFER_SIZE;
    if (!inWindow) {
        if (!flush())
            return;
        if (count >= BUFFER_SIZE) {
            if (const int error = writeAllAt(fd_, data, count, position_))
                fail(WriteStep::Write, error);
            position_ += count;
            bufferStart_ = position_;
            writtenEnd_ = std::max(writtenEnd_, position_);
            return;
        }
    }
    const std::size_t offset = static_cast<std::size_t>(position_ - bufferStart_);
    std::memcpy(buffer_.get() + offset, data, count);
    bufferLength_ = std::max(bufferLength_, offset + count);
    position_ += count;
    writtenEnd_ = std::max(writtenEnd_, position_);
}

bool BinaryFile::write(const void *data, std::size_t count) {
    if (!isOpen() || mode_ != Mode::Write || failed_)
        return false;
    if (count > 0)
        put(static_cast<const char *>(data), count);
    return !failed_;
}

bool BinaryFile::seek(std::uint64_t offset) {
    if (!isOpen())
        return false;
    if (!fitsFileOffset(offset)) {
        noteFailure(EINVAL);
        return false;
    }
    position_ = offset;
    return true;
}

std::optional<std::uint64_t> BinaryFile::tell() {
    if (!isOpen())
        return std::nullopt;
    return position_;
}

// A seek that fails leaves the file as it is, for its user to end: only its reason is kept.
void BinaryFile::noteFailure(int error) {
    if (failure_.step == WriteStep::None)
        failure_ = {mode_ == Mode::Read ? WriteStep::Read : WriteStep::Write, error};
}

bool BinaryFile::close() {
    if (!isOpen())
        return false;
    if (mode_ == Mode::Read) {
        if (!detail::unchangedSince(fd_, opened_)) {
            fail(WriteStep::Read, 0);
            changed_ = true;
        }
        const bool closed = sys::close(fd_) == 0;
        fd_ = -1;
        if (!closed)
            fail(WriteStep::Read, errno);
        return !failed_;
    }
    // The bytes written are the bytes there: nothing changes, not even the file's times. While
    // every byte is in the buffer, no file is begun for them at all.
    const bool inBuffer = !failed_ && notBegun_;
    const bool sameBytesInBuffer = inBuffer && holdsSameBytes();
    const bool flushed = sameBytesInBuffer || (!failed_ && flush());
    fd_ = -1;
    notBegun_ = false;
    bufferLength_ = 0;
    if (!flushed) {
        written_.discard();
        return false;
    }
    if (sameBytesInBuffer || (!inBuffer && holdsSameBytes())) {
        written_.discard();
        return !failed_;
    }
    if (const std::error_code error = written_.land(&landedState_))
        fail(WriteStep::Land, error.value());
    else
        landed_ = true;
    return !failed_;
}

// Writing: the destination holds exactly the bytes written, compared where they are: in the
// buffer while no file is begun, else in the file begun.
bool BinaryFile::holdsSameBytes() {
    if (notBegun_)
        return seen_.regularSize == bufferLength_ &&
               detail::regularFileHoldsBytes(destination_, buffer_.get(), bufferLength_);
    struct stat status {};
    if (sys::fstat(written_.descriptor(), &status) != 0)
        return false;
    return detail::destinationHoldsSameBytes(destination_, written_.descriptor(),
                                             static_cast<std::uint64_t>(status.st_size), seen_);
}

void BinaryFile::discard() {
    if (mode_ == Mode::Read && fd_ >= 0)
        sys::close(fd_);
    fd_ = -1;
    notBegun_ = false;
    bufferLength_ = 0;
    written_.discard();
}

} // namespace platform
