#include "platform/fault_injection.h"
#include "platform/native_file.h"
#include "platform/platform.h"

#include <cstdio>
#include <unistd.h>

namespace platform {
namespace {

// Temporary files are hidden beside their destination and named so that they are never
// taken for one of the export's own files.
constexpr std::string_view TEMPORARY_PREFIX = ".zr";
constexpr std::string_view TEMPORARY_SUFFIX = ".part";

} // namespace

int detail::createPendingFile(std::string_view hostPath, PendingFile &pending) {
    discardPendingFile(pending);
    std::string destination = toNativePath(hostPath);
    const std::size_t nameStart = destination.rfind('/') + 1; // 0 without a folder
    if (nameStart == destination.size())
        return -1;
    std::string name;
    const int fd = createUniqueFile(destination.substr(0, nameStart), TEMPORARY_PREFIX,
                                    TEMPORARY_SUFFIX, name);
    if (fd < 0)
        return -1;
    pending.temporary = destination.substr(0, nameStart) + name;
    pending.destination = std::move(destination);
    return fd;
}

std::FILE *detail::openPendingFile(std::string_view hostPath, PendingFile &pending) {
    const int fd = createPendingFile(hostPath, pending);
    if (fd < 0)
        return nullptr;
    std::FILE *file = ::fdopen(fd, "wb");
    if (file == nullptr) {
        ::close(fd);
        discardPendingFile(pending);
    }
    return file;
}

bool detail::writeToStream(std::FILE *file, const void *data, std::size_t count) {
    if (injectedFault(Operation::Write))
        return false;
    if (injectedFault(Operation::ShortWrite)) {
        std::fwrite(data, 1, count / 2, file);
        return false;
    }
    return count == 0 || std::fwrite(data, 1, count, file) == count;
}

bool detail::landPendingFile(PendingFile &pending) {
    if (pending.temporary.empty())
        return false;
    const bool landed = !injectedFault(Operation::Rename) &&
                        std::rename(pending.temporary.c_str(), pending.destination.c_str()) == 0;
    if (landed)
        pending.temporary.clear();
    discardPendingFile(pending);
    return landed;
}

void detail::discardPendingFile(PendingFile &pending) {
    if (!pending.temporary.empty())
        ::unlink(pending.temporary.c_str());
    pending.temporary.clear();
    pending.destination.clear();
}

bool detail::closePendingFile(std::FILE *&file, PendingFile &pending, bool &failed) {
    if (!closeNativeFile(file, failed))
        failed = true;
    if (failed) {
        discardPendingFile(pending);
        return false;
    }
    if (!landPendingFile(pending))
        failed = true;
    return !failed;
}

} // namespace platform
