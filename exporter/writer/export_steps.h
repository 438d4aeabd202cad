// The steps of the export phase, in the order exportFiles takes them.
#pragma once

#include <cstdint>

#include "exporter/core/file_set.h"
#include "host/zr_module.h"

namespace exporter {

struct ExportJob;

// The export content directory with any missing parents, then the top folders when a
// project sub-folder is used, then the four destination folders. A folder that cannot be
// made shows later, as files that cannot be written.
void createContentDirectories(ExportJob &job);

// Copies every listed image, stepping the monitor for each, found or not; one the record of the
// earlier export vouches for is left unread. Each image copied or found unchanged is marked
// recorded, with its states as they then stand, for this run's record.
void exportImageFiles(FileSet &imageSet, ExportJob &job);

// Writes every listed object that is not a null object with its image references relocated,
// stepping the monitor for each, and marks what it wrote or found unchanged as the images.
void exportObjectFiles(FileSet &objectSet, const FileSet &imageSet, ExportJob &job);

// Has the host save the scene to a working copy in the scenes folder and rewrites it into
// the exported scene file; the working copy is removed again. 1 when the host saved the
// copy, else 0 (the user has been told).
std::int32_t exportSceneFile(const HostLocal *hostLocal, ExportJob &job);

} // namespace exporter
