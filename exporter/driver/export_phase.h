// The export phase: the content tree, the copies, the relocated objects, the rewritten scene
// and, last, the result logs.
#pragma once

#include <cstdint>

#include "host/zr_module.h"

namespace exporter {

struct ExportJob;

// Returns 1.
std::int32_t exportFiles(const HostLocal *hostLocal, ExportJob &job);

} // namespace exporter
