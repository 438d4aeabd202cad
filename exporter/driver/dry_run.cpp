/*
 * Makes an export's plan without the panel or the writer. plan prepares the job, loads the
 * profile, lays the caller's choices over it, derives the folders and then plans; a returned text
 * means it stopped early.
 */
#include "exporter/driver/dry_run.h"

#include "exporter/core/job_preparation.h"
#include "exporter/core/module_state.h"
#include "exporter/core/profile.h"
#include "exporter/driver/job_planning.h"
#include "exporter/panel/panel_choices.h"

namespace exporter {

DryRun::~DryRun() {
    releaseExportJob(job_);
    moduleState() = ModuleState{};
}

std::optional<std::string> DryRun::plan(GlobalLookup lookup,
                                        const std::optional<std::string> &exportFolder,
                                        const std::string &project) {
    if (prepareExportJob(lookup, job_) != 1) {
        return "the scene cannot be prepared for export";
    }
    loadProfile(textOr(job_.paths.profilePath), job_);
    if (exportFolder) {
        job_.choices.exportDirEdit = *exportFolder;
    }
    // Unlike the folder, the project always replaces the profile's: an empty one clears it.
    job_.choices.projectNameEdit = project.empty() ? Text() : Text(project);
    // Must follow both choices, since the folders are derived from them.
    deriveDestinationFolders(job_);
    if (job_.paths.hasExportDir == 0) {
        return "no export folder: give one with --to";
    }
    planJobExport(job_);
    return std::nullopt;
}

} // namespace exporter
