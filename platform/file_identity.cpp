/*
 * Turns what stat, lstat and readdir report into values the rest of the platform layer can compare
 * and keep. Failures come back as an empty optional or false, and no state is kept between calls.
 * fileIdentity follows symbolic links, while nameStateAt describes the name itself; namedFile does
 * both in one answer.
 */
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <functional>
#include <memory>
#include <sys/stat.h>

#include "platform/native_file.h"
#include "platform/platform.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

// Same arithmetic as detail::stateOf, so a state taken by name compares equal to one taken from an
// open file: 2 s and 5 ns give 2000000005.
std::int64_t nanosecondsOf(const timespec &time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

} // namespace

NameState detail::nameStateOf(const struct stat &info) {
    return NameState{
        {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
        static_cast<std::uint64_t>(info.st_size),
        nanosecondsOf(info.st_mtim),
        nanosecondsOf(info.st_ctim),
        S_ISREG(info.st_mode)};
}

std::optional<FileIdentity> fileIdentity(std::string_view hostPath) {
    struct stat info {};
    if (sys::stat(toNativePath(hostPath).c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<NamedFile> namedFile(std::string_view hostPath) {
    const std::string native = toNativePath(hostPath);
    struct stat info {};
    if (sys::lstat(native.c_str(), &info) != 0) {
        return std::nullopt;
    }
    NamedFile named;
    named.regular = S_ISREG(info.st_mode);
    named.size = named.regular ? static_cast<std::uint64_t>(info.st_size) : 0;
    // Must precede the stat below, which overwrites info with the link's target.
    named.own = detail::nameStateOf(info);
    // A link is looked through only where there is one, which a destination seldom is.
    if (S_ISLNK(info.st_mode) && sys::stat(native.c_str(), &info) != 0) {
        // A dangling link still counts as a name that exists: own is filled in, reached is not.
        return named;
    }
    named.reached = FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                                 static_cast<std::uint64_t>(info.st_ino)};
    return named;
}

std::optional<NameState> nameStateAt(const char *nativePath) {
    struct stat info {};
    if (sys::lstat(nativePath, &info) != 0) {
        return std::nullopt;
    }
    return detail::nameStateOf(info);
}

bool visitFolderEntries(std::string_view hostPath,
                        const std::function<void(std::string_view)> &visit) {
    const std::unique_ptr<DIR, int (*)(DIR *)> folder(sys::opendir(toNativePath(hostPath).c_str()),
                                                      sys::closedir);
    if (!folder) {
        // A folder that does not exist counts as one without entries: true, with no visit made.
        return errno == ENOENT || errno == ENOTDIR;
    }
    // readdir returns null both at the end and on a failure; only errno tells them apart, so it
    // starts at zero.
    errno = 0;
    while (const dirent *entry = sys::readdir(folder.get())) {
        // The view points into the entry readdir returned, so visit must copy a name it wants to
        // keep, as folderEntryNames does.
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") {
            visit(name);
        }
    }
    return errno == 0;
}

std::optional<std::vector<std::string>> folderEntryNames(std::string_view hostPath) {
    std::vector<std::string> names;
    if (!visitFolderEntries(hostPath,
                            [&names](std::string_view name) { names.emplace_back(name); })) {
        return std::nullopt;
    }
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace platform
