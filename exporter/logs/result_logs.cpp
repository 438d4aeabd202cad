/*
 * Writes three text logs from the job: the relocated files, the plug-ins and the errors. Each goes
 * through one helper that opens the file, lets a passed function print header and body, and yields
 * the size only if the file closes successfully. The paths are set first, since the later steps
 * use them. A log that fails puts an entry in the job's error list, so the error log has to come
 * last to show the failures of the other two.
 */
#include "exporter/logs/result_logs.h"

#include <optional>
#include <string>
#include <string_view>

#include "exporter/core/error_list.h"
#include "exporter/core/export_job.h"
#include "exporter/core/exporter_title.h"
#include "exporter/core/host_feedback.h"
#include "exporter/core/log_labels.h"
#include "exporter/core/log_text.h"
#include "exporter/core/path_rules.h"
#include "exporter/core/run_report.h"
#include "exporter/core/write_errors.h"
#include "platform/platform.h"

namespace exporter {

namespace {

void writeHeader(const ExportJob &job, std::string_view banner, platform::TextWriter &file) {
    file.write("\n" + std::string(EXPORTER_TITLE) + "\n" + std::string(banner) + "\n");
    file.write("\n");
    // The modified name comes from the plan, since settling may have given the scene a numbered
    // name to avoid overwriting a file the export reads.
    file.write(std::string(SOURCE_SCENE_LABEL) + logText(textOr(job.paths.sceneName)) + "\n" +
               std::string(MODIFIED_SCENE_LABEL) + logText(job.plan.sceneName) + "\n");
    file.write("\n");
}

// The title line and a closing remark; two logs end with that remark and no newline.
void writeRemark(std::string_view remark, bool finalNewline, platform::TextWriter &file) {
    file.write(std::string(EXPORTER_TITLE) + "\n" + std::string(remark) +
               (finalNewline ? "\n" : ""));
}

// The object and image sections are independent: each prints its entries, or a remark when its set
// tests false, so one can be empty while the other lists files.
void writeModHistLog(const ExportJob &job, platform::TextWriter &file) {
    writeHeader(job, "* * * * Scene export processing results * * * *", file);
    file.write(std::string(OBJECT_FILES_HEADING) + "\n");
    file.write("\n");
    if (job.plan.objectSet) {
        writeFileEntries(job.plan.objectSet, FileKind::Object, job.paths, file);
    } else {
        writeRemark("Did not locate any objects in scene", true, file);
    }
    file.write("\n");
    file.write(std::string(IMAGE_FILES_HEADING) + "\n");
    file.write("\n");
    if (job.plan.imageSet) {
        writeFileEntries(job.plan.imageSet, FileKind::Image, job.paths, file);
    } else {
        writeRemark("Did not locate any images in scene", true, file);
    }
}

void writePluginsLog(const ExportJob &job, platform::TextWriter &file) {
    writeHeader(job, "* * * * Plugin processing results * * * *", file);
    if (!job.plugins) {
        writeRemark("Scene Plug-in detection identified no plug-ins", false, file);
        return;
    }
    file.write("NOTE (IN BIG BIG LETTERS):\n"
               "If the following plugins require support files\n"
               "  (i.e., xxx.PSM file(s)) You will need to manually gather\n"
               "  these files and place them in the 'Export Content\n"
               "  Directory' location.\n");
    file.write("\n");
    file.write("\n");
    writePluginEntries(job.plugins, file);
}

void writeErrInfoLog(const ExportJob &job, platform::TextWriter &file) {
    writeHeader(job, "* * * * Processing errors * * * *", file);
    if (job.errorCount() > 0) {
        writeErrorList(job, file);
    } else {
        writeRemark("Processing generated no error messages", false, file);
    }
}

// The size of the log written, or nothing when it could not be written whole (it is then not
// written at all, and failure tells where and why).
template <typename WriteLog>
std::optional<std::uint64_t> writeLog(const std::string &path, const ExportJob &job,
                                      WriteLog writeContent, platform::WriteFailure &failure) {
    platform::TextWriter file;
    if (!file.open(path)) {
        failure = file.failure();
        return std::nullopt;
    }
    writeContent(job, file);
    const bool closed = file.close();
    // Taken after close() so that it covers a failure in closing; it also replaces what an earlier
    // log left in the caller's shared variable.
    failure = file.failure();
    return closed ? std::optional(file.bytesWritten()) : std::nullopt;
}

// A label right-aligned in 16 characters, as the plug-in entries print it.
std::string rightAligned16(std::string_view label) {
    // The guard keeps the unsigned subtraction from wrapping for a label over 16 characters, which
    // comes out unpadded. "Plug-in:" has 8 characters and gets 8 blanks; "Description:" has 12 and
    // gets 4.
    return std::string(label.size() < 16 ? 16 - label.size() : 0, ' ') + std::string(label);
}

} // namespace

// Only composes names and touches no file. With the export folder D:/out and a project named shot,
// the logs folder is D:/out/logs/shot and the first path D:/out/logs/shot/mod_hist.log.
void setResultLogPaths(ExportJob &job) {
    const std::string &logsDir = textOr(job.paths.logsDestDir);
    job.paths.modHistLogPath = logsDir + "/mod_hist.log";
    job.paths.pluginsLogPath = logsDir + "/plugins.log";
    job.paths.errInfoLogPath = logsDir + "/err_info.log";
}

std::int32_t writeResultLogs(ExportJob &job) {
    setResultLogPaths(job);
    // A log that fails is an error like any other destination, and err_info.log, written
    // last, lists it.
    platform::WriteFailure failure;
    job.ownFiles.modHistLog = writeLog(*job.paths.modHistLogPath, job, writeModHistLog, failure);
    if (!job.ownFiles.modHistLog) {
        // Must be added before err_info.log is written below, or that log would not list it; the
        // run carries on to the next log either way.
        addWriteError(*job.paths.modHistLogPath, job);
        reportOwnFileNotWritten(job.run, ZR_REPORT_LOG, *job.paths.modHistLogPath, failure);
    }
    job.ownFiles.pluginsLog = writeLog(*job.paths.pluginsLogPath, job, writePluginsLog, failure);
    if (!job.ownFiles.pluginsLog) {
        addWriteError(*job.paths.pluginsLogPath, job);
        reportOwnFileNotWritten(job.run, ZR_REPORT_LOG, *job.paths.pluginsLogPath, failure);
    }
    job.ownFiles.errInfoLog = writeLog(*job.paths.errInfoLogPath, job, writeErrInfoLog, failure);
    if (!job.ownFiles.errInfoLog) {
        // Nothing can list this one: the user is told at once, and the entry, which no log
        // prints, makes the run end with the error notice.
        showErrorMessage("error writing file: ", toBackslashes(*job.paths.errInfoLogPath).c_str());
        addWriteError(*job.paths.errInfoLogPath, job);
        reportOwnFileNotWritten(job.run, ZR_REPORT_LOG, *job.paths.errInfoLogPath, failure);
    }
    return 1;
}

void writeFileEntries(const FileSet &set, FileKind kind, const JobPaths &paths,
                      platform::TextWriter &file) {
    forEachInOrder(set.get(), [&](const FileNode &node) {
        const std::string status(statusText(node.status));
        if (node.isNullObject) {
            // A null object is neither read nor written, so only its name and status are printed.
            // The extra newline stands in for the destination line, so both forms take three
            // lines.
            file.write(std::string(ORIGINAL_FILE_LABEL) + logText(node.fileName) + "\n " + status +
                       "\n\n");
        } else {
            // The destination is worked out here from the node, kind and paths, so kind has to
            // match the set passed in.
            file.write(std::string(ORIGINAL_FILE_LABEL) + logText(node.sourcePath) + "\n" +
                       std::string(RELOCATED_TO_LABEL) + logText(destPathOf(node, kind, paths)) +
                       "\n " + status + "\n");
        }
    });
}

void writePluginEntries(const PluginSet &set, platform::TextWriter &file) {
    // Built on the first call and kept, as the padded labels are the same for every entry.
    static const std::string pluginLabel = rightAligned16("Plug-in:");
    static const std::string descriptionLabel = rightAligned16("Description:");
    forEachInOrder(set.get(), [&file](const PluginNode &node) {
        file.write(pluginLabel + " " + logText(node.name) + "\n" + descriptionLabel + " " +
                   logText(node.description) + "\n\n");
    });
}

} // namespace exporter
