// From a path as the host reports it to the source file on disk, the file's name in the
// export and its destination paths. Pure functions over texts, but for fileExists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "exporter/core/file_set.h"
#include "host/zr_services.h"

namespace exporter {

struct JobPaths;

enum class PathForm { Relative, Absolute };

inline constexpr std::string_view SEQUENCE_SUFFIX = ZR_SEQUENCE_SUFFIX;
inline constexpr std::string_view CLIP_SUFFIX = ZR_CLIP_SUFFIX;

std::string resolveSourcePath(FileKind kind, std::string_view path, const JobPaths &paths);
std::string destinationName(std::string_view path, std::int32_t counter);
std::string destinationPath(FileKind kind, PathForm form, std::string_view fileName,
                            const JobPaths &paths);
char toLowerAscii(char c);
std::string toLowerAscii(std::string text);
bool equalIgnoringAsciiCase(std::string_view one, std::string_view other);
std::string toBackslashes(std::string text);
std::int32_t fileExists(std::string_view path);

} // namespace exporter
