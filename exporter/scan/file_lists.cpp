#include "exporter/scan/file_lists.h"

#include "exporter/core/export_job.h"

namespace exporter {

// Placeholder until the scene walk lands: lists nothing.
std::int32_t buildFileLists(ExportJob &) { return 1; }

void collectFiles(FileKind, ExportJob &) {}

} // namespace exporter
