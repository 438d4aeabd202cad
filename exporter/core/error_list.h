// Failures that do not stop an export run, collected in the job and printed into
// "err_info.log".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {
class TextWriter;
}

namespace exporter {

struct ExportJob;

inline constexpr std::int32_t MAX_ERROR_ENTRIES = 4096;

struct ErrorEntry {
    std::int32_t severity = 0;
    std::int32_t category = 0;
    std::string heading;
    std::string detail;
    std::string advice;
};

// Appends one entry. A detail or advice that is none reads "NO_INFO". Returns 1 when added,
// 0 when no memory was available for it, -1 when the list already holds MAX_ERROR_ENTRIES.
std::int32_t addError(std::int32_t severity, std::int32_t category, std::string_view heading,
                      std::optional<std::string_view> detail,
                      std::optional<std::string_view> advice, ExportJob &job);

// Prints every entry in the log format; returns 1.
std::int32_t writeErrorList(const ExportJob &job, platform::TextWriter &file);

} // namespace exporter
