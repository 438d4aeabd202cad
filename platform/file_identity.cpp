#include <sys/stat.h>

#include "platform/platform.h"

namespace platform {

std::optional<FileIdentity> fileIdentity(std::string_view hostPath) {
    struct stat info {};
    if (::stat(toNativePath(hostPath).c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

bool isSymbolicLink(std::string_view hostPath) {
    struct stat info {};
    return ::lstat(toNativePath(hostPath).c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace platform
