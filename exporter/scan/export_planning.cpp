#include "exporter/scan/export_planning.h"

#include "exporter/core/export_job.h"
#include "exporter/scan/destination_plan.h"

namespace exporter {

void settlePlan(ExportPlan &plan, const JobPaths &paths, const RewriteKeepsBytes &keepsBytes) {
    plan.sceneName = textOr(paths.modifiedSceneName);
    plan.scenePath = textOr(paths.modifiedScenePath);
    plan.listings.clear();
    // Without an export folder no destination was derived, and nothing will be written.
    if (paths.hasExportDir != 0) {
        planDestinations(plan, paths, keepsBytes);
    }
    plan.errors = notFoundEntries(plan, paths);
}

} // namespace exporter
