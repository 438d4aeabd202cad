#include "platform/platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/system_calls.h"

namespace platform {
namespace {

bool startsWithDrive(std::string_view path) {
    // The cast matters: isalpha is undefined for negative char values.
    return path.size() >= 2 && path[1] == ':' &&
           std::isalpha(static_cast<unsigned char>(path[0])) != 0;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

} // namespace

std::string toNativePath(std::string_view hostPath) {
    std::string native;
    if (startsWithDrive(hostPath)) {
        hostPath.remove_prefix(2);
        // Every drive is the native root; "C:rel" has no current directory per drive here.
        if (hostPath.empty() || !isSeparator(hostPath.front()))
            native.push_back('/');
    }
    native.append(hostPath.data(), hostPath.size());
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

std::string toHostPath(std::string_view nativeAbsolutePath) {
    std::string host = "Z:";
    host += nativeAbsolutePath;
    std::replace(host.begin(), host.end(), '/', '\\');
    return host;
}

std::string_view fileNameOf(std::string_view hostPath) {
    if (startsWithDrive(hostPath))
        hostPath.remove_prefix(2);
    // Looked for from the end one character at a time: a name is asked for on every compare of
    // an entry, and a search for either of two characters calls the library once per character.
    const auto nameStart = std::find_if(hostPath.rbegin(), hostPath.rend(), isSeparator).base();
    return hostPath.substr(static_cast<std::size_t>(nameStart - hostPath.begin()));
}

std::string_view parentFolderOf(std::string_view hostPath) {
    const std::size_t lastSeparator = hostPath.find_last_of("\\/");
    return lastSeparator == std::string_view::npos ? std::string_view()
                                                   : hostPath.substr(0, lastSeparator);
}

std::string_view nativeFileNameOf(std::string_view nativePath) {
    const std::size_t lastSlash = nativePath.rfind('/');
    return lastSlash == std::string_view::npos ? nativePath : nativePath.substr(lastSlash + 1);
}

PathParts splitPath(std::string_view hostPath) {
    PathParts parts;
    if (startsWithDrive(hostPath)) {
        parts.drive = hostPath.substr(0, 2);
        hostPath.remove_prefix(2);
    }
    const std::size_t lastSeparator = hostPath.find_last_of("\\/");
    if (lastSeparator != std::string_view::npos) {
        parts.directory = hostPath.substr(0, lastSeparator + 1);
        hostPath.remove_prefix(lastSeparator + 1);
    }
    // Searched only after the directory is cut off, so a dot in a folder name never counts:
    // "C:\v1.2\a.tar.gz" gives "C:", "\v1.2\", "a.tar" and ".gz". A name like ".cfg" is all
    // extension.
    const std::size_t lastDot = hostPath.rfind('.');
    if (lastDot != std::string_view::npos) {
        parts.extension = hostPath.substr(lastDot);
        hostPath = hostPath.substr(0, lastDot);
    }
    parts.name = hostPath;
    return parts;
}

namespace {

// A path as a write would reach it: the deepest folder on it that exists, spelt as the path
// reaches it (the system resolves the spelling), and the names below it still to be made.
struct Reach {
    std::string existing;
    std::vector<std::string> toBeMade;
};

std::optional<FileIdentity> identityAt(const std::string &nativePath) {
    struct stat info {};
    if (sys::stat(nativePath.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<Reach> reachOf(std::string_view hostPath) {
    const std::string native = toNativePath(hostPath);
    Reach reach;
    reach.existing.push_back(!native.empty() && native.front() == '/' ? '/' : '.');
    std::size_t start = 0;
    while (start <= native.size()) {
        const std::size_t end = std::min(native.find('/', start), native.size());
        const std::string name = native.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") {
            continue;
        }
        // Below a folder not made yet, ".." undoes the name before it, as it will once the
        // folders are made.
        if (!reach.toBeMade.empty()) {
            if (name == "..") {
                reach.toBeMade.pop_back();
            } else {
                reach.toBeMade.push_back(name);
            }
            continue;
        }
        std::string next = reach.existing;
        if (next.back() != '/') {
            next.push_back('/');
        }
        next.append(name);
        struct stat info {};
        if (sys::stat(next.c_str(), &info) == 0) {
            // A file where a folder goes cannot be written into at all: it leads nowhere.
            if (S_ISDIR(info.st_mode)) {
                reach.existing = next;
            } else {
                reach.toBeMade.push_back(name);
            }
            continue;
        }
        // A name too long for the system is nothing there either: no folder can be made at it,
        // and the writes into it fail as writes.
        if (errno != ENOENT && errno != ENAMETOOLONG) {
            return std::nullopt;
        }
        // Nothing is there to follow, unless the name is a link that reaches nothing.
        if (sys::lstat(next.c_str(), &info) == 0) {
            return std::nullopt;
        }
        reach.toBeMade.push_back(name);
    }
    return reach;
}

// The folder at nativePath is the folder of that identity or lies below it, following its
// parents where they are, not where its spelling says.
bool liesBelow(std::string nativePath, const FileIdentity &folder) {
    // Deeper than any path the system resolves.
    constexpr int MOST_LEVELS = 4096;
    constexpr std::string_view PARENT_NAME = "/..";
    std::optional<FileIdentity> at = identityAt(nativePath);
    for (int level = 0; at && level < MOST_LEVELS; ++level) {
        if (*at == folder) {
            return true;
        }
        nativePath.append(PARENT_NAME);
        const std::optional<FileIdentity> parent = identityAt(nativePath);
        if (parent == at) {
            return false; // the root
        }
        at = parent;
    }
    return false;
}

} // namespace

bool leadsInside(std::string_view folderHostPath, std::string_view withinHostPath) {
    const std::optional<Reach> folder = reachOf(folderHostPath);
    const std::optional<Reach> within = reachOf(withinHostPath);
    if (!folder || !within) {
        return false;
    }
    const std::optional<FileIdentity> withinExisting = identityAt(within->existing);
    if (!withinExisting) {
        return false;
    }
    if (within->toBeMade.empty()) {
        return liesBelow(folder->existing, *withinExisting);
    }
    // A folder not made yet holds nothing: what is to be made inside it must be made from
    // where it will be.
    return identityAt(folder->existing) == withinExisting &&
           folder->toBeMade.size() >= within->toBeMade.size() &&
           std::equal(within->toBeMade.begin(), within->toBeMade.end(), folder->toBeMade.begin());
}

} // namespace platform
