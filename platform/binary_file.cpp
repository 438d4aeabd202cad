#include "platform/fault_injection.h"
#include "platform/native_file.h"
#include "platform/platform.h"

#include <limits>
#include <sys/types.h>

namespace platform {

BinaryFile::~BinaryFile() { discard(); }

bool BinaryFile::open(std::string_view hostPath, Mode mode) {
    discard();
    failed_ = false;
    if (detail::injectedFault(mode == Mode::Read ? Operation::OpenRead : Operation::OpenWrite))
        return false;
    file_ = mode == Mode::Read ? detail::openFileForReading(hostPath)
                               : detail::openPendingFile(hostPath, pending_);
    return file_ != nullptr;
}

std::size_t BinaryFile::read(void *buffer, std::size_t count) {
    if (file_ == nullptr || count == 0)
        return 0;
    if (detail::injectedFault(Operation::Read)) {
        failed_ = true;
        return 0;
    }
    const std::size_t read = std::fread(buffer, 1, count, file_);
    if (read < count && std::ferror(file_) != 0)
        failed_ = true;
    return read;
}

bool BinaryFile::write(const void *data, std::size_t count) {
    if (file_ == nullptr || failed_)
        return false;
    if (!detail::writeToStream(file_, data, count))
        failed_ = true;
    return !failed_;
}

bool BinaryFile::seek(std::uint64_t offset) {
    if (file_ == nullptr)
        return false;
    if (detail::injectedFault(Operation::Seek))
        return false;
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return false;
    return ::fseeko(file_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::optional<std::uint64_t> BinaryFile::tell() {
    if (file_ == nullptr)
        return std::nullopt;
    if (detail::injectedFault(Operation::Seek))
        return std::nullopt;
    const off_t position = ::ftello(file_);
    if (position < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(position);
}

bool BinaryFile::close() {
    if (pending_.temporary.empty())
        return detail::closeNativeFile(file_, failed_);
    return detail::closePendingFile(file_, pending_, failed_);
}

void BinaryFile::discard() {
    if (file_ != nullptr)
        std::fclose(file_);
    file_ = nullptr;
    detail::discardPendingFile(pending_);
}

} // namespace platform
