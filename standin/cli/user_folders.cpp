/*
 * Picks the folders zrhost works with from the environment, a command-line value or the system,
 * and tells of failure by its return values, since the filesystem calls that could throw
 * filesystem_error get an error_code instead.
 */
#include "standin/cli/user_folders.h"

#include <cstdlib>
#include <filesystem>

namespace zrhost {

std::optional<std::string> defaultInstallFolder() {
    std::filesystem::path base;
    // A variable set to the empty string counts as unset; taken as a base it would give the
    // relative path "zrhost" under the working directory.
    if (const char *config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config) {
        base = config;
    } else if (const char *home = std::getenv("HOME"); home != nullptr && *home) {
        base = std::filesystem::path(home) / ".config";
    } else {
        return std::nullopt;
    }
    const auto folder = base / "zrhost";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // This check decides, not create_directories' own result, which is false for a folder that
    // already exists.
    if (!std::filesystem::is_directory(folder, error)) {
        return std::nullopt;
    }
    return folder.string();
}

std::string contentFolder(const std::optional<std::string> &given, std::string otherwise) {
    if (!given) {
        return otherwise;
    }
    std::error_code error;
    // With /work as the current folder, "out/../scenes/" becomes "/work/scenes/" here and
    // "/work/scenes" below.
    const auto folder = std::filesystem::absolute(*given, error).lexically_normal();
    if (error) {
        return *given;
    }
    // "dir/." and "dir/" normalise to "dir/": the file name is empty, the folder is its parent.
    return (folder.has_filename() || !folder.has_relative_path() ? folder : folder.parent_path())
        .string();
}

std::string defaultTempFolder() {
    std::error_code error;
    const auto folder = std::filesystem::temp_directory_path(error);
    return error ? std::string("/tmp") : folder.string();
}

} // namespace zrhost
