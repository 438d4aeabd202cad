#include "exporter/core/write_errors.h"

#include <string>

#include "exporter/core/error_list.h"
#include "exporter/core/export_job.h"
#include "exporter/core/path_rules.h"

namespace exporter {

namespace {
// Severity 3 as for a missing file; categories beside those of the scan (1), the profile (4)
// and the panel (5).
constexpr std::int32_t SEVERITY = 3;
constexpr std::int32_t CATEGORY_WRITE = 2;
constexpr std::int32_t CATEGORY_REFERENCE = 6;
constexpr std::int32_t CATEGORY_NO_DESTINATION = 7;
} // namespace

// Paths in entries are host paths throughout: a folder joined with '/' reads with backslashes.
void addWriteError(std::string_view destPath, ExportJob &job) {
    addError(SEVERITY, CATEGORY_WRITE, "error writing file: ", toBackslashes(std::string(destPath)),
             "Check free disk space and write permissions", job);
}

void addChangedSourceError(std::string_view destPath, std::string_view sourcePath, ExportJob &job) {
    std::string detail = toBackslashes(std::string(destPath));
    detail += " (its source changed while it was copied: ";
    detail += toBackslashes(std::string(sourcePath));
    detail += ')';
    addError(SEVERITY, CATEGORY_WRITE, "error writing file: ", detail,
             "Export again once nothing writes to the source", job);
}

void addUnrelocatedReference(std::string_view reference, std::string_view holder, ExportJob &job) {
    addError(SEVERITY, CATEGORY_REFERENCE,
             "reference not relocated: ", toBackslashes(std::string(reference)),
             toBackslashes(std::string(holder)), job);
}

void addNoExportDirectory(ExportJob &job) {
    addError(SEVERITY, CATEGORY_NO_DESTINATION,
             "no export content directory: ", "Nothing was exported",
             "Choose an export content directory and run again", job);
}

} // namespace exporter
