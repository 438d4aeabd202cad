// Internal to the platform layer: opening native files the way the host platform would.
#pragma once

#include <cstdio>
#include <string_view>

namespace platform::detail {

// fopen on the native form of hostPath. A folder is not a file on the host platform, so
// opening one for reading fails here as it would there.
std::FILE *openNativeFile(std::string_view hostPath, const char *mode);

// Closes file and forgets it. A close that fails (or an injected Close fault) marks failed;
// the result is false when the file was not open or failed is set.
bool closeNativeFile(std::FILE *&file, bool &failed);

} // namespace platform::detail
