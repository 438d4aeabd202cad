#include "platform/platform.h"

#include <algorithm>
#include <cctype>

namespace platform {
namespace {

bool startsWithDrive(std::string_view path) {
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
    const std::size_t lastDot = hostPath.rfind('.');
    if (lastDot != std::string_view::npos) {
        parts.extension = hostPath.substr(lastDot);
        hostPath = hostPath.substr(0, lastDot);
    }
    parts.name = hostPath;
    return parts;
}

} // namespace platform
