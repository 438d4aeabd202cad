// The scene walk: every object file and every image (at every frame) of the loaded scene,
// entered into the plan's object and image sets.
#pragma once

#include <cstdint>

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"

namespace exporter {

// What the walk reads: the host's services, the folders sources and destinations are formed
// in, the scene's frame range, and the monitor it steps.
struct ScanInput {
    const HostServices &services;
    const JobPaths &paths;
    const SceneFrames &frames;
    const RunHandles &run;
};

inline ScanInput scanInputOf(const ExportJob &job, const HostServices &services) {
    return {services, job.paths, job.frames, job.run};
}

// Steps the open monitor four times; returns 1.
std::int32_t buildFileLists(const ScanInput &input, ExportPlan &plan);

void collectFiles(FileKind kind, const ScanInput &input, ExportPlan &plan);

} // namespace exporter
