// The labels of the result logs' lines, for the logs and for whatever shows or reads them in
// the same words (zrhost's listing and its summary).
#pragma once

#include <string_view>

namespace exporter {

inline constexpr std::string_view SOURCE_SCENE_LABEL = "Source Scene File: ";
inline constexpr std::string_view MODIFIED_SCENE_LABEL = "Modified Scene File: ";
inline constexpr std::string_view OBJECT_FILES_HEADING = "Object Files:";
inline constexpr std::string_view IMAGE_FILES_HEADING = "Image Files:";
inline constexpr std::string_view ORIGINAL_FILE_LABEL = "Original File: ";
inline constexpr std::string_view RELOCATED_TO_LABEL = " Relocated to: ";
// Each line of an error entry: the entry's number right-aligned in four characters, then this
// marker.
inline constexpr std::string_view ERROR_MARKER = " >>";

} // namespace exporter
