#include "exporter/driver/export_phase.h"

#include "exporter/core/export_job.h"
#include "exporter/core/host_feedback.h"
#include "exporter/core/monitor_captions.h"
#include "exporter/core/run_report.h"
#include "exporter/core/write_errors.h"
#include "exporter/logs/result_logs.h"
#include "exporter/writer/export_steps.h"
#include "exporter/writer/record_use.h"
#include "exporter/writer/stale_files.h"

namespace exporter {

namespace {

// A run that writes nothing still tells what became of each planned file.
void reportNothingWritten(const ExportJob &job) {
    for (const auto kind : {FileKind::Image, FileKind::Object}) {
        const FileSet &set = kind == FileKind::Image ? job.plan.imageSet : job.plan.objectSet;
        forEachInOrder(set.get(), [&job, kind](const FileNode &node) {
            reportUnwrittenPlannedFile(job, node, kind);
        });
    }
}

} // namespace

std::int32_t exportFiles(const HostLocal *hostLocal, ExportJob &job) {
    // Without an export content directory no destination was derived: writing anything
    // would scatter files relative to wherever the host happens to run.
    if (job.paths.hasExportDir == 0) {
        addNoExportDirectory(job);
        reportNothingWritten(job);
        return 1;
    }
    // A folder that leads out of the export folder would take the export's files, or the
    // numbered copies meant to spare the user's own, somewhere the user never chose.
    if (job.plan.folderLeadingOut) {
        showErrorMessage(FOLDER_LEADING_OUT_NOTICE, job.plan.folderLeadingOut->c_str());
        reportNothingWritten(job);
        return 1;
    }
    // First, before any file is looked at again: the record proves files unchanged only by the
    // times of its own last write.
    useEarlierRecord(job);
    removeStaleTemporaryFiles(job, job.plan.listings);
    createContentDirectories(job);
    stepMonitor(job.run, 1, IMAGE_EXPORT_CAPTION, "Processing");
    exportImageFiles(job.plan.imageSet, job);
    stepMonitor(job.run, 1, OBJECT_EXPORT_CAPTION, "Processing");
    exportObjectFiles(job.plan.objectSet, job.plan.imageSet, job);
    stepMonitor(job.run, 1, SCENE_EXPORT_CAPTION, "Processing");
    exportSceneFile(hostLocal, job);
    stepMonitor(job.run, 1, LOG_WRITING_CAPTION, "Processing");
    writeResultLogs(job);
    writeRunRecord(job);
    return 1;
}

} // namespace exporter
