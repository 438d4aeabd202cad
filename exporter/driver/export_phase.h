// The export phase: the content tree, the copies, the relocated objects, the rewritten scene
// and, last, the result logs.
#pragma once

#include <cstdint>

#include "host/zr_module.h"

namespace exporter {

struct ExportJob;

// The first line of the notice that a folder the export writes into leads out of the export
// folder (job.plan.folderLeadingOut, the second line): then nothing is written.
inline constexpr const char *FOLDER_LEADING_OUT_NOTICE =
    "Nothing exported: this folder leads out of the export folder";

// Returns 1.
std::int32_t exportFiles(const HostLocal *hostLocal, ExportJob &job);

} // namespace exporter
