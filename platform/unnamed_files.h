// Internal to the platform layer: written files that have no name until they land, and how the
// kernel lets this process name them.
#pragma once

#include <string>
#include <system_error>

namespace platform::detail {

// True when a written file may begin unnamed: the kernel gives this process a way to name it
// when it lands.
bool unnamedFilesMayBeUsed();

// Gives the open unnamed file fd the name nativePath, which must be free (EEXIST when it is
// not); why not when it cannot.
std::error_code linkUnnamedFile(int fd, const std::string &nativePath);

} // namespace platform::detail
