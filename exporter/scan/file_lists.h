// The scene walk: every object file and every image (at every frame) of the loaded scene,
// entered into the job's object and image sets.
#pragma once

#include <cstdint>

#include "exporter/scan/file_set.h"

namespace exporter {

struct ExportJob;

// Steps the open monitor four times; returns 1.
std::int32_t buildFileLists(ExportJob &job);

void collectFiles(FileKind kind, ExportJob &job);

} // namespace exporter
