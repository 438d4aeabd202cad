/*
 * Copies a C string, keeping null distinct from an empty text.
 */
#include "exporter/core/export_job.h"

namespace exporter {

Text duplicateText(const char *text) {
    if (text == nullptr) {
        return std::nullopt;
    }
    return std::string(text);
}

} // namespace exporter
