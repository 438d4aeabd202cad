// Internal to the platform layer: opening native files the way the host platform would.
#pragma once

#include <cstdio>
#include <string_view>

namespace platform::detail {

// fopen on the native form of hostPath. A folder is not a file on the host platform, so
// opening one for reading fails here as it would there.
std::FILE *openNativeFile(std::string_view hostPath, const char *mode);

} // namespace platform::detail
