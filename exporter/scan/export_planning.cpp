#include "exporter/scan/export_planning.h"

#include "exporter/core/export_job.h"
#include "exporter/scan/destination_plan.h"

namespace exporter {

ExportPlan planExport(const ScanInput &input, const DestinationLooked &looked) {
    ExportPlan plan;
    buildFileLists(input, plan);
    settlePlan(plan, input.paths, looked);
    return plan;
}

void settlePlan(ExportPlan &plan, const JobPaths &paths, const DestinationLooked &looked) {
    plan.sceneName = textOr(paths.modifiedSceneName);
    plan.scenePath = textOr(paths.modifiedScenePath);
    plan.listings.clear();
    // Without an export folder no destination was derived, and nothing will be written.
    if (paths.hasExportDir != 0) {
        planDestinations(plan, paths, looked);
    }
    plan.errors = notFoundEntries(plan, paths);
}

} // namespace exporter
