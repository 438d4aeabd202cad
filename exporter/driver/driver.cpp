/*
 * Runs one export from the host's activation to the closing notice. activateExporter prepares the
 * job, looks up the report service and calls runExportPhases, which loads the profile, runs the
 * panel, saves the profile, plans the files and writes them, in that order. The job carries the
 * choices, the plan and the open monitor from phase to phase. Problems become error entries in the
 * job, and their count at the end separates success from failure.
 */
#include "exporter/driver/driver.h"

#include <memory>
#include <string>

#include "exporter/core/error_list.h"
#include "exporter/core/export_job.h"
#include "exporter/core/job_preparation.h"
#include "exporter/core/module_state.h"
#include "exporter/core/monitor_captions.h"
#include "exporter/core/profile.h"
#include "exporter/core/run_report.h"
#include "exporter/driver/export_phase.h"
#include "exporter/driver/job_planning.h"
#include "exporter/panel/export_panel.h"
#include "host/zr_scene_format.h"
#include "panelkit/entry_guard.h"
#include "platform/late_release.h"

namespace exporter {
namespace {

constexpr std::int32_t FILE_LIST_STEPS = 4;
// One step for each of the four captions exportFiles sets: images, objects, scene and logs. With 5
// images and 2 objects the total is 5 + 2 + 4 = 11.
constexpr std::int32_t EXPORT_PHASE_STEPS = 4;

// The job's monitor while a phase runs; closed when the phase ends, however it ends.
class PhaseMonitor {
public:
    // The handle is kept in job.run, not here, so only one PhaseMonitor may exist for a job at a
    // time: a second would overwrite the first one's handle.
    PhaseMonitor(ExportJob &job, std::int32_t total, const char *title) : job_(job) {
        job_.run.monitor = job_.run.monitorServices->monitorOpen(total, -1, -1, 0, title,
                                                                 "Initialization", "Processing");
    }
    PhaseMonitor(const PhaseMonitor &) = delete;
    PhaseMonitor &operator=(const PhaseMonitor &) = delete;
    ~PhaseMonitor() {
        job_.run.monitorServices->monitorClose(job_.run.monitor);
        job_.run.monitor = nullptr;
    }

    // Index 0 is the phase's own; 1 to 3 are the same for both phases.
    void configure(std::int32_t a, std::int32_t b, std::int32_t c) {
        MonitorHandle monitor = job_.run.monitor;
        job_.run.monitorServices->monitorSetting(monitor, 0, a, b, c);
        job_.run.monitorServices->monitorSetting(monitor, 1, 0, 0, 128);
        job_.run.monitorServices->monitorSetting(monitor, 2, 255, 0, 0);
        job_.run.monitorServices->monitorSetting(monitor, 3, 0, 0, 255);
    }

private:
    ExportJob &job_;
};

void generateFileLists(ExportJob &job) {
    PhaseMonitor monitor(job, FILE_LIST_STEPS, FILE_LIST_MONITOR_TITLE);
    monitor.configure(45, 55, 0);
    planJobExport(job);
    // Planning leaves its errors in the plan. Passing them through addError makes them entries of
    // the job, which is what runExportPhases counts to judge the run.
    for (const ErrorEntry &entry : job.plan.errors) {
        addError(entry.severity, entry.category, entry.heading, entry.detail, entry.advice, job);
    }
}

void exportScene(const HostLocal *hostLocal, ExportJob &job) {
    job.run.totalSteps = job.plan.imageCount + job.plan.objectCount + EXPORT_PHASE_STEPS;
    // Declared before replacedFiles and so destroyed after it: the monitor stays open until the
    // replaced files are freed.
    PhaseMonitor monitor(job, job.run.totalSteps, EXPORT_MONITOR_TITLE);
    monitor.configure(job.plan.imageCount / job.run.totalSteps,
                      job.plan.objectCount / job.run.totalSteps, 0);
    // The files this phase replaces are freed beside it; the phase ends when they are.
    const platform::LateRelease replacedFiles;
    exportFiles(hostLocal, job);
}

} // namespace

RunOutcome runExportPhases(GlobalLookup lookup, const HostLocal *hostLocal, ExportJob &job) {
    loadProfile(textOr(job.paths.profilePath), job);
    // Any status but 1 ends the run here, before saveProfile is reached. FAILED_STATUS marks a
    // cancel, which reportedOutcome later tells apart from a panel that failed; both get the same
    // error entry.
    if (const std::int32_t panel = runExportPanel(lookup, job); panel != 1) {
        job.panelCancelled = panel == FAILED_STATUS;
        addError(3, 5, "internal processing error: ", "Error obtaining user input",
                 "If problem persists, reinstall plugin, contact technical support, check "
                 "for newer release.",
                 job);
        return RunOutcome::PanelFailed;
    }
    platform::WriteFailure profileFailure;
    // A profile that cannot be saved does not stop the export, but its error entry makes the run
    // end as Failed even when every file is written.
    if (saveProfile(textOr(job.paths.profilePath), job, &profileFailure) != 1) {
        addError(4, 4, "error saving user profile: ", textOr(job.paths.profilePath),
                 "Check read/write permissions. If problem persists delete file (will reset "
                 "defaults)",
                 job);
        reportOwnFileNotWritten(job.run, ZR_REPORT_PROFILE, textOr(job.paths.profilePath),
                                profileFailure);
    }
    generateFileLists(job);
    exportScene(hostLocal, job);
    // Tested before the error count, because exportFiles has already shown a notice for such a
    // folder and Failed would bring up a second one.
    if (job.plan.folderLeadingOut) {
        return RunOutcome::Stopped;
    }
    return job.errorCount() == 0 ? RunOutcome::Succeeded : RunOutcome::Failed;
}

namespace {

// How the run ended, as the report tells it: a cancel apart from a panel that failed.
std::int32_t reportedOutcome(RunOutcome outcome, const ExportJob &job) {
    switch (outcome) {
    case RunOutcome::Succeeded: return ZR_REPORT_COMPLETED;
    case RunOutcome::PanelFailed:
        return job.panelCancelled ? ZR_REPORT_CANCELLED : ZR_REPORT_PANEL_FAILED;
    case RunOutcome::Failed:
    // The host hears of a stopped run as ended with errors, though reportOutcome shows the user
    // nothing more for it.
    case RunOutcome::Stopped: break;
    }
    return ZR_REPORT_ENDED_WITH_ERRORS;
}

void reportOutcome(RunOutcome outcome) {
    // Taken from the module's state, since the job is already freed when this runs.
    const MessageServices *messages = moduleState().services.messages;
    switch (outcome) {
    case RunOutcome::Succeeded: messages->infoMessage(ZR_COMPLETION_NOTICE, nullptr); break;
    case RunOutcome::PanelFailed:
    case RunOutcome::Stopped: break;
    case RunOutcome::Failed: {
        const std::string advice =
            std::string("Please check") + " " + "err_info.log" + " " + "for additional information";
        messages->errorMessage(FAILED_RUN_NOTICE, advice.c_str());
        break;
    }
    }
}

} // namespace

std::int32_t activateExporter(std::int32_t, GlobalLookup lookup, void *hostLocal, void *) {
    ModuleState &state = moduleState();
    // These flags belong to the module's state, not to the job, so values from an earlier
    // activation would otherwise carry over.
    state.chosenBefore = 0;
    state.requesterBusy = 0;
    // Whatever is thrown (memory running out, a host call that throws), the run ends as a
    // failed preparation does, the job freed on the way.
    return panelkit::guardEntry(0, [&] {
        auto job = std::make_unique<ExportJob>();
        if (prepareExportJob(lookup, *job) != 1) {
            releaseExportJob(*job);
            return 0;
        }
        // Looked up only after preparation succeeds, so a run that fails to prepare sends no end
        // report.
        job->run.report = lookUpReport(lookup);
        job->record.compareContents =
            job->run.report != nullptr && job->run.report->compareContents != 0;
        const RunOutcome outcome =
            runExportPhases(lookup, static_cast<const HostLocal *>(hostLocal), *job);
        // reportEnd reads the job's plan, paths and written files, so it must come before the
        // release. The outcome is a plain value and outlives the job, which lets the notice wait
        // until the job is gone.
        reportEnd(*job, reportedOutcome(outcome, *job));
        releaseExportJob(*job);
        job.reset();
        reportOutcome(outcome);
        return 0;
    });
}

} // namespace exporter
