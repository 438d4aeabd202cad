/*
 * Sets up the host with the panel services, the scene and the folders as host paths, then runs the
 * dry run through the host's function lookup, which is why planning comes last.
 */
#include "standin/cli/plan/export_plan.h"

#include <utility>

namespace zrhost {

std::optional<std::string> PlannedExport::plan(standin::Scene scene, const PlanFolders &folders) {
    host_.recordCalls(false);
    host_.setPanelServices(toolkit_.services());
    host_.setScene(std::move(scene));
    host_.setDirectory(ZR_DIRECTORY_CONTENT, standin::hostPathOf(folders.content));
    host_.setDirectory(ZR_DIRECTORY_TEMP, standin::hostPathOf(folders.temp));
    // Called even without an install folder, so that the host is told there is none.
    host_.setDirectory(ZR_DIRECTORY_INSTALL,
                       folders.install ? std::optional(standin::hostPathOf(*folders.install))
                                       : std::nullopt);
    const std::optional<std::string> exportFolder =
        folders.exportFolder ? std::optional(standin::hostPathOf(*folders.exportFolder))
                             : std::nullopt;
    return dryRun_.plan(host_.lookupFunction(), exportFolder, folders.project);
}

} // namespace zrhost
