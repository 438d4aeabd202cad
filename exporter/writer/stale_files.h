// The clean-up of what earlier writers left: a process killed between naming a file and putting
// it in place leaves its temporary file beside the destination.
#pragma once

#include "exporter/core/export_plan.h"

namespace exporter {

struct ExportJob;

// Removes the stale temporary files of this host (platform::removeStaleTemporaryFiles) from the
// four destination folders: through the plan's listing of a folder where it made one, through
// a listing of its own otherwise.
void removeStaleTemporaryFiles(const ExportJob &job, const FolderListings &listed);

} // namespace exporter
