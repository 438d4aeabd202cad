/*
 * Tests an export's paths against the length of the requester's buffer, the name and path lengths
 * the file system takes, and write access to the folder. Each check returns a text for the user,
 * or nullopt when it finds no problem, and none needs another to have run first. As the folders
 * may not exist yet, the name length and access checks climb to an existing ancestor and ask that
 * one.
 */
#include "standin/cli/plan/export_destination.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "exporter/core/export_job.h"
#include "host/zr_services.h"
#include "platform/platform.h"

namespace zrhost {

namespace {

namespace fs = std::filesystem;

// The longest name the folder takes; the nearest folder that exists answers for the ones the
// export would create below it, which lie on the same file system.
std::size_t longestName(const fs::path &path) {
    fs::path existing = path;
    std::error_code error;
    // With only /data present, /data/out/scenes is answered by /data. The climb ends at the root,
    // which has no relative part left to remove.
    while (!fs::is_directory(existing, error) && existing.has_relative_path()) {
        existing = existing.parent_path();
    }
    // pathconf gives -1 both on failure and when there is no fixed limit; NAME_MAX is used for
    // either.
    const long longest = ::pathconf(existing.c_str(), _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
}

std::optional<std::string> pathProblem(const std::string &hostPath) {
    const fs::path path = fs::absolute(platform::toNativePath(hostPath)).lexically_normal();
    const std::string tooLong = std::strerror(ENAMETOOLONG);
    // PATH_MAX counts the terminating null, so a path of exactly PATH_MAX characters is already
    // one too long.
    if (path.native().size() >= PATH_MAX) {
        return path.string() + ": " + tooLong;
    }
    const std::size_t longest = longestName(path);
    for (const fs::path &component : path) {
        if (component.native().size() > longest) {
            return path.string() + ": " + tooLong;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> requesterPathProblem(const std::string &destinationHostPath) {
    // Strictly less, because the buffer's last place is kept for the terminator.
    if (destinationHostPath.size() < ZR_REQUEST_BUFFER_LENGTH) {
        return std::nullopt;
    }
    return "--to is longer than the host's file requester takes (" +
           std::to_string(ZR_REQUEST_BUFFER_LENGTH - 1) + " characters as a host path)";
}

std::optional<std::string> destinationFolderProblem(const exporter::ExportJob &job) {
    for (const exporter::Text *path :
         {&job.paths.scenesDestDir, &job.paths.objectsDestDir, &job.paths.imagesDestDir,
          &job.paths.logsDestDir, &job.paths.modifiedScenePath}) {
        if (!*path) {
            continue;
        }
        if (auto problem = pathProblem(**path)) {
            return "the export cannot create " + *problem;
        }
    }
    return std::nullopt;
}

std::optional<std::string> unwritableFolderReason(const std::string &nativePath) {
    std::error_code error;
    fs::path folder = fs::absolute(nativePath, error).lexically_normal();
    if (error) {
        return error.message();
    }
    // The export makes the folders that are missing, so the nearest one there must take them.
    while (true) {
        struct stat status {};
        if (::stat(folder.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) {
                return std::strerror(ENOTDIR);
            }
            // Creating an entry in a folder takes both write and search permission on it.
            if (::access(folder.c_str(), W_OK | X_OK) != 0) {
                return std::strerror(errno);
            }
            return std::nullopt;
        }
        // Only a missing entry sends the search to the parent; any other failure is itself the
        // answer.
        if (errno != ENOENT) {
            return std::strerror(errno);
        }
        if (!folder.has_relative_path()) {
            return std::strerror(ENOENT);
        }
        folder = folder.parent_path();
    }
}

} // namespace zrhost
