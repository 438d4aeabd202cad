/*
 * Gathers what a run reports, call by call, into counts, capped lists of problems and, when
 * keepEveryFile is set, full lists of files and errors. A missing file usually arrives twice:
 * error() reserves a place under its source, and file() later fills that place, which keeps the
 * order of the errors. end() adds the scene and logs, so the byte total and paths are complete
 * only after it. Strings are copied out of the reported structures, and a null pointer is read as
 * empty or as not written.
 */
#include "standin/cli/export/export_report.h"

#include <cstring>
#include <filesystem>

#include "platform/platform.h"

namespace zrhost {

namespace {

// Kinds outside these four, such as the working copy, are the run's own files: they can be failed
// writes but enter no planned-file count.
bool isPlannedFile(std::int32_t kind) {
    return kind == ZR_REPORT_OBJECT || kind == ZR_REPORT_IMAGE || kind == ZR_REPORT_FRAME ||
           kind == ZR_REPORT_CLIP;
}

std::string textOf(const char *text) { return text != nullptr ? text : ""; }

// A host path as the user's own: native, and lexically normal where it names a file written.
std::string nativeOf(const char *hostPath) {
    return hostPath != nullptr ? platform::toNativePath(hostPath) : std::string();
}

std::string normalOf(const char *hostPath) {
    // Works on the text alone without touching the disk: a/./b/../c becomes a/c.
    return std::filesystem::path(nativeOf(hostPath)).lexically_normal().string();
}

// An attempted write that failed, told with where and why: not a file the run never began.
bool failedWrite(const ZrReportedFile &file) {
    // The step tells the two cases apart: with ZR_REPORT_STEP_NONE no write was attempted.
    return file.outcome == ZR_REPORT_NOT_WRITTEN && file.step != ZR_REPORT_STEP_NONE;
}

ListedFile listedFileOf(const ZrReportedFile &file) {
    ListedFile listed;
    const bool nullObject = file.outcome == ZR_REPORT_NULL_OBJECT;
    listed.kind = nullObject ? "null object" : std::string(standin::reportedKindName(file.kind));
    // A null object's source is kept as reported, without the conversion to a native path.
    listed.source = nullObject ? textOf(file.source) : nativeOf(file.source);
    listed.destination = nativeOf(file.destination);
    // Status tells only whether the source was found, so a file whose write failed is still
    // "located"; the outcome tells the rest.
    listed.status = nullObject                            ? "null object"
                    : file.outcome == ZR_REPORT_NOT_FOUND ? "not found"
                                                          : "located";
    listed.renamed = std::string(standin::reportedRenameName(file.renamed));
    listed.outcome = std::string(standin::reportedOutcomeName(file.outcome));
    if (file.outcome == ZR_REPORT_NOT_WRITTEN) {
        listed.reason = failedWrite(file) ? standin::reportedCause(file.kind, file.cause)
                                          : std::string("not exported");
    }
    return listed;
}

} // namespace

void ExportReport::file(const ZrReportedFile &file) {
    // Comes before the isPlannedFile check so that a failed working copy is reported too.
    if (failedWrite(file)) {
        ++failedWriteCount_;
        std::int32_t cause = file.cause;
        // The host is asked only when the run gave no cause and explainSceneSaves has set a
        // function; calling an empty std::function would throw.
        if (file.kind == ZR_REPORT_WORKING_COPY && cause == ZR_REPORT_NO_CAUSE && saveError_) {
            cause = saveError_();
        }
        // Only the texts are capped. The count above goes on, and printProblems needs it for the
        // number of lines left out.
        if (failedWrites_.size() < PROBLEM_LINE_LIMIT) {
            // Every path of the line native, the source's as well as the destination's.
            failedWrites_.push_back({cause == ZR_REPORT_SOURCE_CHANGED && file.source != nullptr
                                         ? nativeOf(file.destination) +
                                               " (its source changed while it was copied: " +
                                               nativeOf(file.source) + ")"
                                         : nativeOf(file.destination) + ": " +
                                               standin::reportedCause(file.kind, cause)});
        }
    }
    if (!isPlannedFile(file.kind)) {
        return;
    }
    const bool object = file.kind == ZR_REPORT_OBJECT;
    switch (file.outcome) {
    case ZR_REPORT_WRITTEN:
        ++(object ? objectsWritten_ : imagesWritten_);
        // Unchanged files add no bytes, as nothing was written for them.
        bytesWritten_ += file.bytes;
        break;
    case ZR_REPORT_UNCHANGED: ++unchanged_; break;
    case ZR_REPORT_NULL_OBJECT: ++nullObjects_; break;
    case ZR_REPORT_NOT_FOUND: {
        ++missingCount_;
        // Most missing files of a long sequence are past the lines shown: their texts are not
        // copied at all.
        const std::string_view source = file.source != nullptr ? file.source : "";
        // A lambda, so the strings are built only once a place for them is certain.
        const auto named = [&] {
            return MissingFile{object, textOf(file.reference), nativeOf(file.source)};
        };
        bool placed = false;
        for (Missing &first : firstMissing_) {
            // A filled place is passed over, so a second missing file with the same source takes
            // the next open place or is appended.
            if (!first.file && first.source == source) {
                first.file = named();
                placed = true;
                break;
            }
        }
        // A missing file the run entered no error for still has its line, after the others.
        if (!placed && firstMissing_.size() < 2 * PROBLEM_LINE_LIMIT) {
            firstMissing_.push_back({object, std::string(source), named()});
        }
        break;
    }
    default: break;
    }
    // A planned file that was not written still counts as found. Of two written, one failed, one
    // missing and one null object, found_ is 3.
    if (file.outcome != ZR_REPORT_NULL_OBJECT && file.outcome != ZR_REPORT_NOT_FOUND) {
        ++found_;
    }
    if (keepEveryFile_) {
        (object ? objects_ : images_).add(listedFileOf(file));
    }
}

void ExportReport::error(const ZrReportedError &error) {
    ++errors_;
    // A file not found, as the scan enters it: the first of them name the missing files in the
    // order the scan met them.
    constexpr std::int32_t NOT_FOUND_SEVERITY = 3;
    constexpr std::int32_t NOT_FOUND_CATEGORY = 1;
    if (error.severity == NOT_FOUND_SEVERITY && error.category == NOT_FOUND_CATEGORY &&
        firstMissing_.size() < PROBLEM_LINE_LIMIT) {
        // The file stays empty until file() reports the same source; the match is on this exact
        // text, before any conversion to a native path.
        firstMissing_.push_back({false, textOf(error.detail), std::nullopt});
    }
    if (keepEveryFile_) {
        errorEntries_.push_back(
            {textOf(error.heading), textOf(error.detail), textOf(error.advice)});
    }
}

// Expected once per run: a second call would add the scene's and logs' bytes again.
void ExportReport::end(const ZrReportedEnd &end) {
    endOutcome_ = end.outcome;
    if (end.sceneFile != nullptr) {
        sceneFile_ = normalOf(end.sceneFile);
        bytesWritten_ += end.sceneBytes;
    }
    for (const auto &[log, bytes] :
         {std::pair{end.modHistLog, end.modHistBytes}, std::pair{end.pluginsLog, end.pluginsBytes},
          std::pair{end.errInfoLog, end.errInfoBytes}}) {
        // A null path means the log was not written, and its byte count is then ignored.
        if (log != nullptr) {
            wroteLogs_ = true;
            bytesWritten_ += bytes;
        }
    }
    if (end.errInfoLog != nullptr) {
        errInfoLog_ = normalOf(end.errInfoLog);
    }
}

std::vector<MissingFile> ExportReport::missingFiles() const {
    std::vector<MissingFile> files;
    for (const Missing &missing : firstMissing_) {
        // A place whose file call never came is skipped and uses up none of the lines.
        if (missing.file && files.size() < PROBLEM_LINE_LIMIT) {
            files.push_back(*missing.file);
        }
    }
    return files;
}

std::string progressNote(const ZrReportedFile &file) {
    // The run's own files have no line of their own: the line waiting is a phase's.
    if (!isPlannedFile(file.kind)) {
        return {};
    }
    if (file.outcome == ZR_REPORT_NOT_FOUND) {
        return " (missing)";
    }
    // The parts are joined before the brackets are added: a renamed file whose write failed gives
    // " (as NEW_NAME, not written: REASON)", and a file with neither part gives an empty string.
    std::string note;
    if (file.renamed != ZR_REPORT_NOT_RENAMED && file.destination != nullptr) {
        note = "as " + std::string(platform::fileNameOf(file.destination));
    }
    if (file.outcome == ZR_REPORT_NOT_WRITTEN) {
        note += note.empty() ? "" : ", ";
        note += failedWrite(file) ? "not written: " + standin::reportedCause(file.kind, file.cause)
                                  : std::string("not written");
    }
    return note.empty() ? note : " (" + note + ")";
}

void ExportReport::record(const ZrReportedRecord &record) {
    const char *why = nullptr;
    switch (record.state) {
    // The cause is an errno value here. The text strerror returns may be overwritten by a later
    // call, so it is copied into recordNotUsed_ below.
    case ZR_RECORD_UNREADABLE: why = std::strerror(record.cause); break;
    case ZR_RECORD_OTHER_FORMAT: why = "not a record of this exporter's format"; break;
    case ZR_RECORD_OTHER_WRITER: why = "written by an exporter that writes files otherwise"; break;
    case ZR_RECORD_DAMAGED: why = "its checksum fails, or it is cut short"; break;
    case ZR_RECORD_OTHER_EXPORT: why = "it is another export folder's or another scene's"; break;
    // Any other state leaves recordNotUsed_ as it was, and returning here ensures why is set when
    // the message is built.
    default: return;
    }
    recordNotUsed_ = normalOf(record.path) + ": " + why;
}

} // namespace zrhost
