/*
 * Delivers an exported job in a fixed order: log in, write the job files, queue the uploads, shut
 * the connection down. runDelivery starts a step only when the one before it succeeded. The login
 * leaves the session number and upload directory in the job, where the job page and the queue read
 * them, so it has to come first. Results are 1 or 0 throughout, while most transport calls report
 * success as 0 and are translated here.
 */
#include "exporter/delivery/delivery.h"

#include "exporter/core/builtin_settings.h"
#include "exporter/core/export_job.h"
#include "exporter/core/exporter_title.h"
#include "exporter/core/host_feedback.h"
#include "exporter/delivery/job_files.h"
#include "platform/platform.h"

namespace exporter {
namespace {

// One step forward, then the caption of the stage that follows.
void stage(const ExportJob &job, const char *caption) {
    stepMonitor(job.run, job.run.deliveryMonitor, 1, nullptr, nullptr);
    stepMonitor(job.run, job.run.deliveryMonitor, 0, nullptr, caption);
}

} // namespace

std::string siteUrl(const ExportJob &job) {
    const std::string &host = textOr(job.choices.siteHostEdit);
    std::string url = "https://";
    url += host.empty() ? DEFAULT_SITE_HOST : std::string_view(host);
    url += "/";
    url += SITE_ENTRY_PAGE;
    return url;
}

std::int32_t siteLogin(ExportJob &job, Transport &transport, bool &started) {
    const std::string url = siteUrl(job);
    started = transport.netStartup() == 0;
    stage(job, "Obtaining Cirrant Site Info");
    std::string siteReply;
    // The lookup is made before started is tested, so a failed startup and a failed lookup end in
    // the same message and the same 0.
    if (transport.netLocateSite(url, siteReply) != 0 || !started) {
        showErrorMessage(EXPORTER_TITLE, "Failed to locate a Cirrant WWW server");
        return 0;
    }
    stage(job, "Negotiating Cirrant Submission");
    std::string uploadDirBuffer;
    job.paths.sessionId =
        transport.netLogin(textOr(job.choices.loginEdit), textOr(job.choices.passwordEdit),
                           siteReply, job.choices.portEdit, uploadDirBuffer);
    // Stored before the session is tested, so a refused login also replaces the job's upload
    // directory with whatever netLogin left in the buffer.
    job.paths.uploadDir = uploadDirBuffer;
    if (job.paths.sessionId <= 0) {
        showErrorMessage(EXPORTER_TITLE, "Failed to login to Cirrant server");
        return 0;
    }
    return 1;
}

std::int32_t queueFile(const std::string &path, const std::string &uploadDir,
                       Transport &transport) {
    if (!platform::canOpenForReading(path)) {
        return 0;
    }
    return transport.netUploadFile(uploadDir, path) == 0 ? 1 : 0;
}

std::int32_t queueFileSet(const FileSet &set, FileKind kind, const JobPaths &paths,
                          const std::string &uploadDir, Transport &transport) {
    bool allQueued = true;
    forEachInOrder(set.get(), [&](const FileNode &node) {
        // The null test comes first, so no path is built for a null object and it never counts as
        // a failure.
        if (!node.isNullObject &&
            queueFile(destPathOf(node, kind, paths), uploadDir, transport) != 1) {
            allQueued = false;
        }
    });
    return allQueued ? 1 : 0;
}

std::int32_t queueUploads(const ExportJob &job, Transport &transport) {
    const std::string &uploadDir = textOr(job.paths.uploadDir);
    bool allQueued = true;
    // Only ever lowers the flag: if the scene is refused and the four logs are accepted, the
    // result is still 0.
    const auto record = [&allQueued](std::int32_t queued) {
        if (queued != 1) {
            allQueued = false;
        }
    };
    stage(job, "Queuing Image Files");
    record(queueFileSet(job.plan.imageSet, FileKind::Image, job.paths, uploadDir, transport));
    stage(job, "Queuing Object Files");
    record(queueFileSet(job.plan.objectSet, FileKind::Object, job.paths, uploadDir, transport));
    stage(job, "Queuing Scene Files");
    record(queueFile(job.plan.scenePath, uploadDir, transport));
    stage(job, "Queuing Log Files");
    // These paths must be in the job by now: writeResultLogs sets the first two, and writeJobFiles
    // creates the files at the last two. A path that cannot be opened makes the whole queue count
    // as failed.
    for (const Text *log : {&job.paths.modHistLogPath, &job.paths.pluginsLogPath,
                            &job.paths.jobParamPath, &job.paths.jobPagePath}) {
        record(queueFile(textOr(*log), uploadDir, transport));
    }
    return allQueued ? 1 : 0;
}

std::int32_t closeConnection(Transport &transport) {
    transport.netShutdown();
    return 1;
}

// A full run moves the monitor ten steps: four here, two in siteLogin and four in queueUploads. A
// new stage needs a larger total from whoever opens the monitor.
std::int32_t runDelivery(ExportJob &job, Transport &transport) {
    bool started = false;
    stepMonitor(job.run, job.run.deliveryMonitor, 1, "Connecting to Cirrant Site",
                "This may take a minute");
    bool succeeded = siteLogin(job, transport, started) == 1;
    if (succeeded) {
        stepMonitor(job.run, job.run.deliveryMonitor, 1, "Creating Job Parameters", "Processing");
        succeeded = writeJobFiles(job) == 1;
    }
    if (succeeded) {
        stepMonitor(job.run, job.run.deliveryMonitor, 1, "Upload to Dockvault queue", "Processing");
        succeeded = queueUploads(job, transport) == 1;
    }
    if (succeeded) {
        stepMonitor(job.run, job.run.deliveryMonitor, 1, "Closing Connection", "Processing");
        return closeConnection(transport);
    }
    // Reached only on failure, where closeConnection has not run. started is still false when
    // netStartup failed, and then there is no connection to shut down.
    if (started) {
        transport.netShutdown();
    }
    // After a failed login this is a second message, following the more exact one from siteLogin.
    showErrorMessage("Cirrant Upload Processing", "Unable to execute upload");
    return 0;
}

} // namespace exporter
