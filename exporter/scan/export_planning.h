// The plan's second half: where each file the scene walk listed goes, with nothing written.
#pragma once

#include "exporter/core/export_plan.h"
#include "exporter/scan/destination_plan.h"
#include "exporter/scan/file_lists.h"

namespace exporter {

// On what the walk (buildFileLists) listed: the exported scene's name, every destination (when
// the paths name an export folder) and the errors found, the files not found, each naming where
// it would have gone. keepsBytes is asked of each object that is its own destination.
void settlePlan(ExportPlan &plan, const JobPaths &paths, const RewriteKeepsBytes &keepsBytes = {});

} // namespace exporter
