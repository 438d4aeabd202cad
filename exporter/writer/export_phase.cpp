#include "exporter/writer/export_phase.h"

#include "exporter/core/export_job.h"

namespace exporter {

// Placeholder until the export phase lands: writes nothing.
std::int32_t exportFiles(const HostLocal *, ExportJob &) { return 1; }

} // namespace exporter
