/*
 * Works out what an export of a scene would do by setting up a host with the scene and its
 * folders, preparing a job through it, choosing the destinations and planning from the result. The
 * steps build on one another through job_, so their order is fixed. A problem comes back as text,
 * and an empty result means that job_.plan is filled.
 */
#include "standin/cli/export_plan.h"

#include <utility>

#include "exporter/core/job_preparation.h"
#include "exporter/core/module_state.h"
#include "exporter/core/profile.h"
#include "exporter/panel/panel_choices.h"
#include "exporter/scan/export_planning.h"

namespace zrhost {

namespace {

// The job as the export panel leaves it when the user confirms: the profile's export folder
// unless one is given, the project name as typed.
void chooseDestinations(const PlanFolders &folders, exporter::ExportJob &job) {
    // The profile is loaded first, so that a folder given by the caller replaces the profile's;
    // the destination folders are derived last, from the final choices.
    exporter::loadProfile(exporter::textOr(job.paths.profilePath), job);
    if (folders.exportFolder) {
        job.choices.exportDirEdit = standin::hostPathOf(*folders.exportFolder);
    }
    job.choices.projectNameEdit =
        folders.project.empty() ? exporter::Text() : exporter::Text(folders.project);
    exporter::deriveDestinationFolders(job);
}

} // namespace

PlannedExport::~PlannedExport() {
    exporter::releaseExportJob(job_);
    // The services sit in the module's state, outside this object, and would otherwise outlast it.
    exporter::moduleState().services = exporter::HostServices{};
}

std::optional<std::string> PlannedExport::plan(standin::Scene scene, const PlanFolders &folders) {
    host_.setPanelServices(toolkit_.services());
    host_.setScene(std::move(scene));
    host_.setDirectory("Content", standin::hostPathOf(folders.content));
    host_.setDirectory("Temp", standin::hostPathOf(folders.temp));
    host_.setDirectory("Install", folders.install
                                      ? std::optional(standin::hostPathOf(*folders.install))
                                      : std::nullopt);
    // 1 is the one result taken as success.
    if (exporter::prepareExportJob(host_.lookupFunction(), job_) != 1) {
        return "the scene cannot be prepared for export";
    }
    chooseDestinations(folders, job_);
    // Can be tested only now, since the folder may come from the profile or from the caller.
    if (job_.paths.hasExportDir == 0) {
        return "no export folder: give one with --to";
    }
    job_.plan = exporter::planExport(exporter::scanInputOf(job_, exporter::moduleState().services));
    return std::nullopt;
}

} // namespace zrhost
