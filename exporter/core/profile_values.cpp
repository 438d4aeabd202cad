#include "exporter/core/profile_values.h"

#include "exporter/core/profile.h"

namespace exporter {

std::optional<std::string> textSettingLine(std::string_view key, std::string_view value) {
    if (value.find_first_of(std::string_view(",\n\0", 3)) != std::string_view::npos) {
        return std::nullopt;
    }
    std::string line = std::string(key) + "," + std::string(value);
    line += value.empty() ? "\n" : ",noop\n";
    // The line end reads as one character, as the loader counts it.
    if (line.size() > PROFILE_PIECE_LENGTH) {
        return std::nullopt;
    }
    return line;
}

} // namespace exporter
