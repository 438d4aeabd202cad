/*
 * Turns what a run did into records for the host's report service. The reporting functions take
 * the service from the run's handles, return at once when it or the callback they need is null,
 * and otherwise fill a record on the stack and pass its address with the service's context. Text
 * goes out as bare pointers into local strings or into the caller's node and entry, so the host
 * can rely on it only until the callback returns. For planned files, what the plan already settled
 * goes before what the writer says.
 */
#include "exporter/core/run_report.h"

#include <string>

#include "exporter/core/error_list.h"
#include "exporter/core/export_job.h"
#include "exporter/core/path_rules.h"

namespace exporter {

namespace {

std::int32_t reportedKind(const FileNode &node, FileKind kind) {
    // The order ranks the kinds: an object is told as an object whatever its clip flag or sequence
    // order, and a clip stays a clip even with a sequence order.
    if (kind == FileKind::Object) {
        return ZR_REPORT_OBJECT;
    }
    if (node.isClip) {
        return ZR_REPORT_CLIP;
    }
    return node.sequenceOrder != NOT_A_FRAME ? ZR_REPORT_FRAME : ZR_REPORT_IMAGE;
}

std::int32_t reportedRename(const FileNode &node) {
    if (node.isNullObject) {
        return ZR_REPORT_NOT_RENAMED;
    }
    switch (node.renamed) {
    case RenameReason::None: break;
    case RenameReason::NameClash: return ZR_REPORT_NAME_CLASH;
    case RenameReason::DestinationPlan: return ZR_REPORT_DESTINATION_PLAN;
    }
    return ZR_REPORT_NOT_RENAMED;
}

// The outcome a planned file has whatever the writer did: missing, a null object, or already
// where it goes; none for a file the writer decides.
std::optional<std::int32_t> settledOutcome(const FileNode &node) {
    // The order decides when several hold: a null object with status NotFound is told as a null
    // object, and a missing file that is its own destination as missing.
    if (node.isNullObject) {
        return ZR_REPORT_NULL_OBJECT;
    }
    if (node.status == FileStatus::NotFound) {
        return ZR_REPORT_NOT_FOUND;
    }
    if (node.isOwnDestination) {
        return ZR_REPORT_UNCHANGED;
    }
    return std::nullopt;
}

} // namespace

const ExportReportServices *lookUpReport(GlobalLookup lookup) {
    const auto *report =
        static_cast<const ExportReportServices *>(lookup(ZR_SERVICE_EXPORT_REPORT, 0));
    // The tests stop at the first that fails, so a null answer is never read, and version and size
    // are looked at only once the magic matches. The size must be equal, so a longer record is
    // turned down too.
    if (report == nullptr || report->magic != ZR_EXPORT_REPORT_MAGIC ||
        report->version != ZR_EXPORT_REPORT_VERSION ||
        report->size != sizeof(ExportReportServices)) {
        return nullptr;
    }
    return report;
}

std::int32_t reportedStep(platform::WriteStep step) {
    switch (step) {
    case platform::WriteStep::None: break;
    case platform::WriteStep::Read: return ZR_REPORT_STEP_READ;
    case platform::WriteStep::Create: return ZR_REPORT_STEP_CREATE;
    case platform::WriteStep::Write: return ZR_REPORT_STEP_WRITE;
    case platform::WriteStep::Land: return ZR_REPORT_STEP_LAND;
    }
    return ZR_REPORT_STEP_NONE;
}

void reportPlannedFile(const ExportJob &job, const FileNode &node, FileKind kind,
                       const FileFate &fate) {
    const ExportReportServices *report = job.run.report;
    if (report == nullptr || report->file == nullptr) {
        return;
    }
    // A default FileFate says "not written", but for a file already in place the settled outcome
    // replaces it with ZR_REPORT_UNCHANGED; reportUnwrittenPlannedFile relies on this. Step and
    // cause follow the final outcome, so such a file carries no failure.
    const std::int32_t outcome = settledOutcome(node).value_or(fate.outcome);
    const bool failed = outcome == ZR_REPORT_NOT_WRITTEN;
    // The record keeps only c_str() pointers, so these strings must be locals that live until
    // report->file returns.
    const std::string reference = reportedReferenceOf(job.plan, node, kind);
    const std::string destination =
        node.isNullObject ? std::string() : destPathOf(node, kind, job.paths);
    ZrReportedFile file{};
    file.kind = reportedKind(node, kind);
    file.outcome = outcome;
    file.renamed = reportedRename(node);
    file.step = failed ? reportedStep(fate.failure.step) : ZR_REPORT_STEP_NONE;
    // A changed source takes the place of the failure's own error number, which is then not told.
    file.cause = !failed              ? ZR_REPORT_NO_CAUSE
                 : fate.sourceChanged ? ZR_REPORT_SOURCE_CHANGED
                                      : fate.failure.error;
    file.reference = reference.c_str();
    // A null object is named by its file name instead of a source path, and its destination is
    // null rather than an empty text.
    file.source = node.isNullObject ? node.fileName.c_str() : node.sourcePath.c_str();
    file.destination = node.isNullObject ? nullptr : destination.c_str();
    // Bytes count only for a written file; with another outcome the record says 0 even if the fate
    // carries a number.
    file.bytes = outcome == ZR_REPORT_WRITTEN ? fate.bytes : 0;
    report->file(report->context, &file);
}

void reportUnwrittenPlannedFile(const ExportJob &job, const FileNode &node, FileKind kind) {
    reportPlannedFile(job, node, kind, FileFate{});
}

void reportOwnFileNotWritten(const RunHandles &run, std::int32_t kind, std::string_view destination,
                             std::int32_t step, std::int32_t cause) {
    const ExportReportServices *report = run.report;
    if (report == nullptr || report->file == nullptr) {
        return;
    }
    // A string_view need not end in a NUL, so the path is copied before its pointer goes to the
    // host. The reference, source and bytes stay as file{} leaves them.
    const std::string path = toBackslashes(std::string(destination));
    ZrReportedFile file{};
    file.kind = kind;
    file.outcome = ZR_REPORT_NOT_WRITTEN;
    file.renamed = ZR_REPORT_NOT_RENAMED;
    file.step = step;
    file.cause = cause;
    file.destination = path.c_str();
    report->file(report->context, &file);
}

void reportOwnFileNotWritten(const RunHandles &run, std::int32_t kind, std::string_view destination,
                             const platform::WriteFailure &failure) {
    reportOwnFileNotWritten(run, kind, destination, reportedStep(failure.step), failure.error);
}

void reportRecord(const RunHandles &run, std::int32_t state, std::int32_t cause,
                  std::string_view path) {
    const ExportReportServices *report = run.report;
    if (report == nullptr || report->record == nullptr) {
        return;
    }
    const std::string text(path);
    const ZrReportedRecord record{state, cause, text.c_str()};
    report->record(report->context, &record);
}

void reportError(const RunHandles &run, const ErrorEntry &entry, bool kept) {
    const ExportReportServices *report = run.report;
    if (report == nullptr || report->error == nullptr) {
        return;
    }
    // The values are matched by position, so this list must keep the member order of
    // ZrReportedError; two texts swapped there would still compile.
    const ZrReportedError error{entry.severity,        entry.category,       kept ? 1 : 0,
                                entry.heading.c_str(), entry.detail.c_str(), entry.advice.c_str()};
    report->error(report->context, &error);
}

void reportEnd(const ExportJob &job, std::int32_t outcome) {
    const ExportReportServices *report = job.run.report;
    if (report == nullptr || report->end == nullptr) {
        return;
    }
    const OwnFilesWritten &written = job.ownFiles;
    // Folders joined with '/' read with backslashes, as every host path the report gives.
    const std::string scene = toBackslashes(job.plan.scenePath);
    const std::string modHist = toBackslashes(textOr(job.paths.modHistLogPath));
    const std::string plugins = toBackslashes(textOr(job.paths.pluginsLogPath));
    const std::string errInfo = toBackslashes(textOr(job.paths.errInfoLogPath));
    // The path tells an unwritten file from an empty one: no byte count gives a null path and 0
    // bytes, while a count of 0 gives the path and 0 bytes. The pointer returned points into the
    // string passed in, so pass the locals above, never a temporary.
    const auto pathIf = [](const std::optional<std::uint64_t> &bytes, const std::string &path) {
        return bytes ? path.c_str() : nullptr;
    };
    ZrReportedEnd end{};
    end.outcome = outcome;
    end.sceneFile = pathIf(written.scene, scene);
    end.sceneBytes = written.scene.value_or(0);
    end.modHistLog = pathIf(written.modHistLog, modHist);
    end.modHistBytes = written.modHistLog.value_or(0);
    end.pluginsLog = pathIf(written.pluginsLog, plugins);
    end.pluginsBytes = written.pluginsLog.value_or(0);
    end.errInfoLog = pathIf(written.errInfoLog, errInfo);
    end.errInfoBytes = written.errInfoLog.value_or(0);
    report->end(report->context, &end);
}

} // namespace exporter
