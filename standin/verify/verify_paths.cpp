/*
 * Resolves paths to where they really lie and tests whether one is inside another. RealPaths::of
 * remembers each parent folder's real path in folders_, so a further file there needs one lstat,
 * and a full resolution only if its own entry is a link. liesInside compares text alone, so both
 * its paths must be resolved first.
 */
#include "standin/verify/verify_paths.h"

#include <sys/stat.h>

namespace standin {

namespace {

namespace fs = std::filesystem;

fs::path followingLinks(const fs::path &path) {
    std::error_code error;
    fs::path real = fs::weakly_canonical(path, error);
    return error ? path : folderPath(real);
}

} // namespace

fs::path RealPaths::of(const fs::path &nativePath) {
    const fs::path absolute = fs::absolute(nativePath).lexically_normal();
    const fs::path name = absolute.filename();
    // Such a path has no plain last name to append to a resolved folder.
    if (name.empty() || name == "." || name == "..") {
        return followingLinks(absolute);
    }
    auto [folder, first] = folders_.try_emplace(absolute.parent_path().string());
    if (first) {
        folder->second = followingLinks(absolute.parent_path());
    }
    struct stat status {};
    if (::lstat(absolute.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        return followingLinks(absolute);
    }
    return folder->second / name;
}

fs::path folderPath(const fs::path &nativeFolder) {
    fs::path folder = fs::absolute(nativeFolder).lexically_normal();
    // "/a/b/" becomes "/a/b"; the root keeps its separator.
    if (!folder.has_filename() && folder.has_parent_path() && folder != folder.root_path()) {
        folder = folder.parent_path();
    }
    return folder;
}

bool liesInside(const fs::path &path, const fs::path &folder) {
    // Only a whole first part ".." leads out; a name like "..a" is inside.
    const fs::path inside = path.lexically_relative(folder);
    return !inside.empty() && *inside.begin() != ".." && inside != ".";
}

} // namespace standin
