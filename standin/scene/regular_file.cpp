/*
 * Holds one open descriptor to a regular file and reads byte ranges from it. Opening fixes the
 * size, and reads are checked against that size rather than the file's current one. The whole-file
 * loader opens, allocates and reads in one go; when it yields nothing, a separate function looks
 * at the path again to find a reason.
 */
#include "standin/scene/regular_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace standin {

std::optional<RegularFile> RegularFile::open(const std::string &nativePath) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int descriptor = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    struct stat status {};
    // The check runs on the open descriptor, not the path, so type and size belong to the file
    // that will be read even if the path is replaced meanwhile.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return std::nullopt;
    }
    return RegularFile(descriptor, static_cast<std::uint64_t>(status.st_size));
}

RegularFile::RegularFile(RegularFile &&other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)), size_(other.size_) {}

RegularFile &RegularFile::operator=(RegularFile &&other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
        descriptor_ = std::exchange(other.descriptor_, -1);
        size_ = other.size_;
    }
    return *this;
}

RegularFile::~RegularFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
    }
}

bool RegularFile::read(std::uint64_t offset, std::span<std::uint8_t> bytes) const {
    // Subtracting avoids the overflow that offset + size could cause. With size 10, offset 8 and 3
    // bytes, 3 > 2 refuses.
    if (offset > size_ || bytes.size() > size_ - offset) {
        return false;
    }
    // One pread may return fewer bytes than asked, so the loop continues from what has arrived.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(descriptor_, bytes.data() + done, bytes.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false; // an error, or the file shrank since it was opened
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<std::string> readRegularFile(const std::string &nativePath) {
    const std::optional<RegularFile> file = RegularFile::open(nativePath);
    if (!file) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(file->size()), '\0');
    // An empty file passes with zero bytes and gives an empty string, not none.
    if (!file->read(0, std::span(reinterpret_cast<std::uint8_t *>(bytes.data()), bytes.size()))) {
        return std::nullopt;
    }
    return bytes;
}

std::string unreadableReason(const std::string &nativePath) {
    struct stat status {};
    if (::stat(nativePath.c_str(), &status) != 0) {
        return std::strerror(errno);
    }
    if (S_ISDIR(status.st_mode)) {
        return std::strerror(EISDIR);
    }
    if (!S_ISREG(status.st_mode)) {
        return "not a regular file";
    }
    const int descriptor = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return std::strerror(errno);
    }
    ::close(descriptor);
    // It opens now: the read itself failed, or the file shrank while it was read.
    return std::strerror(EIO);
}

} // namespace standin
