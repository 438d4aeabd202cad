// Where a file a scene names really lies: verify judges a reference by the file the host would
// open, so a link that leads out of the content folder counts as outside, wherever it stands.
#pragma once

#include <filesystem>
#include <string>
#include <unordered_map>

namespace standin {

// The real paths of files, every link on the way followed as far as the path exists and the
// rest as written. A sequence's frames share a folder, so each folder is resolved once and a
// frame costs one look at its own entry.
class RealPaths {
public:
    // nativePath made absolute and lexically normal, then its links followed.
    std::filesystem::path of(const std::filesystem::path &nativePath);

private:
    std::unordered_map<std::string, std::filesystem::path> folders_;
};

// A folder given by the user as verify compares against it: absolute, lexically normal, with no
// separator at its end.
std::filesystem::path folderPath(const std::filesystem::path &nativeFolder);

// True when path lies inside folder (the folder itself is not inside it). Both are taken as they
// are: absolute and normal, as RealPaths and folderPath give them.
bool liesInside(const std::filesystem::path &path, const std::filesystem::path &folder);

} // namespace standin
