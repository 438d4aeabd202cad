// A file rewritten where it stands, as a tool that keeps the times leaves it: bytes written into
// it at its own size (dd conv=notrunc), then its access and modification times put back (touch -d,
// cp -p, a copy that keeps times, an archive unpacked over it). Only its change time tells.
#pragma once

#include <filesystem>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace testsupport {

// Writes bytes into the file at offset and puts back the times it had; false when it could not.
// Written again until its change time moved: a clock that ticks coarser than the test runs would
// otherwise leave the change in the tick the file was made in, where no stamp can see it.
inline bool rewriteInPlaceKeepingTimes(const std::filesystem::path &file, off_t offset,
                                       std::string_view bytes) {
    struct stat before {};
    if (::stat(file.c_str(), &before) != 0) {
        return false;
    }
    const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    struct stat after {};
    bool written = false;
    do {
        written = ::pwrite(fd, bytes.data(), bytes.size(), offset) ==
                      static_cast<ssize_t>(bytes.size()) &&
                  ::futimens(fd, times) == 0 && ::fstat(fd, &after) == 0;
    } while (written && after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
             after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
    ::close(fd);
    return written && after.st_size == before.st_size &&
           after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           after.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

} // namespace testsupport
