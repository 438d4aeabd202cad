// Setting up and tearing down the job of one export run.
#pragma once

#include <cstdint>

#include "host/zr_module.h"

namespace exporter {

struct ExportJob;

inline constexpr const char *PROFILE_FILE_NAME = "exporter.cfg";

// Gives every field its initial value, looks the host services up (the job keeps the panel
// toolkit and the monitor, the module state the rest), checks that a scene is loaded and reads
// the scene and the host directories. Returns 1, or FAILED_STATUS after the notice the failure
// calls for, if any.
std::int32_t prepareExportJob(GlobalLookup lookup, ExportJob &job);

// Releases every text, set and error entry the job holds (not the record itself); returns 1.
std::int32_t releaseExportJob(ExportJob &job);

} // namespace exporter
