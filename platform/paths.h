// Where a host path leads on disk, as a write into it would reach it.
#pragma once

#include <string_view>

namespace platform {

// True when a write into the folder at folderHostPath reaches a place inside the folder at
// withinHostPath: every link on either path followed as the system follows it, ".." taken where
// it leads, and the folders not made yet taken as they will be made (plain folders where the
// path names them). False when it leads elsewhere, or where that cannot be told: a link that
// reaches nothing, a loop of links, a folder that cannot be looked into.
bool leadsInside(std::string_view folderHostPath, std::string_view withinHostPath);

} // namespace platform
