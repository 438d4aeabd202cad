// The first half of every export and the whole of a dry run: what the export will do, with
// nothing written.
#pragma once

#include "exporter/core/export_plan.h"
#include "exporter/scan/destination_plan.h"
#include "exporter/scan/file_lists.h"

namespace exporter {

// Walks the scene through the host's services (stepping the run's monitor four times, as the
// "Generating File List" phase shows them) and, when the paths name an export folder, settles
// every destination. The plan's errors are the files not found, each naming where it would
// have gone. looked, when given, is told of each look at a destination.
ExportPlan planExport(const ScanInput &input, const DestinationLooked &looked = {});

// planExport's second half, on what the walk listed: the exported scene's name, every
// destination (when the paths name an export folder) and the errors found.
void settlePlan(ExportPlan &plan, const JobPaths &paths, const DestinationLooked &looked = {});

} // namespace exporter
