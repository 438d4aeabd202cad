// Whether a finished export is a complete package to deliver: everything its scene names
// resolves inside the export folder, as verify finds it, and mod_hist.log lists every file the
// plan of the same export puts there.
#pragma once

#include <string>
#include <vector>

#include "exporter/core/export_job.h"

namespace zrhost {

// The job is planned, its log paths set. A line for each gap; none when the package is
// complete.
std::vector<std::string> packageGaps(const exporter::ExportJob &job,
                                     const std::string &nativeExportFolder);

} // namespace zrhost
