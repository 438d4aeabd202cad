#include "exporter/writer/record_use.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <vector>

#include "exporter/core/export_job.h"
#include "exporter/core/export_record.h"
#include "exporter/core/path_rules.h"
#include "exporter/core/run_report.h"
#include "exporter/writer/object_rewrite.h"
#include "platform/platform.h"

namespace exporter {

namespace {

std::optional<platform::FileIdentity> exportFolderOf(const ExportJob &job) {
    return platform::fileIdentity(textOr(job.choices.exportDirEdit));
}

// The record's files by their destinations, for the plan's entries to find theirs.
class RecordedByDestination {
public:
    explicit RecordedByDestination(const std::vector<RecordedFile> &files) {
        sorted_.reserve(files.size());
        for (const RecordedFile &file : files) {
            sorted_.push_back(&file);
        }
        std::sort(sorted_.begin(), sorted_.end(), [](const RecordedFile *a, const RecordedFile *b) {
            return a->destination < b->destination;
        });
    }

    const RecordedFile *find(std::string_view destination, FileKind kind) const {
        const auto at = std::lower_bound(
            sorted_.begin(), sorted_.end(), destination,
            [](const RecordedFile *file, std::string_view key) { return file->destination < key; });
        if (at == sorted_.end() || (*at)->destination != destination || (*at)->kind != kind) {
            return nullptr;
        }
        return *at;
    }

private:
    std::vector<const RecordedFile *> sorted_;
};

// The record proves the entry unchanged: both files stand as it says, each state proves itself
// by the record's clock, and an object's references would be written as they were.
bool vouches(const RecordedFile &file, const FileNode &node, const RecordClock &clock,
             const ExportJob &job) {
    const platform::DestinationSeen &seen = node.destinationSeen;
    if (!node.sourceState || !seen.known || !seen.regular || file.source != *node.sourceState ||
        file.written != seen.state || !provesState(file.source, clock) ||
        !provesState(file.written, clock)) {
        return false;
    }
    return std::all_of(file.references.begin(), file.references.end(),
                       [&job](const RecordedReference &reference) {
                           return relocatedImageReference(reference.reference, job.plan.imageSet,
                                                          job) == reference.written;
                       });
}

void markVouched(ExportJob &job, const ExportRecord &record, const RecordClock &clock) {
    const RecordedByDestination recorded(record.files);
    for (const FileKind kind : {FileKind::Image, FileKind::Object}) {
        const FileSet &set = kind == FileKind::Image ? job.plan.imageSet : job.plan.objectSet;
        forEachInOrder(set.get(), [&](FileNode &node) {
            if (node.isNullObject || node.isOwnDestination) {
                return;
            }
            const RecordedFile *file = recorded.find(relativePathOf(node, kind, job.paths), kind);
            if (file != nullptr && vouches(*file, node, clock, job)) {
                node.recordVouches = true;
                if (kind == FileKind::Object && !file->references.empty()) {
                    job.record.vouchedReferences.emplace(&node, file->references);
                }
            }
        });
    }
}

std::int32_t stateOf(RecordReading reading) {
    switch (reading) {
    case RecordReading::Read: break;
    case RecordReading::OtherFormat: return ZR_RECORD_OTHER_FORMAT;
    case RecordReading::Damaged: return ZR_RECORD_DAMAGED;
    }
    return ZR_RECORD_USED;
}

} // namespace

std::string recordPathOf(const JobPaths &paths) {
    return toBackslashes(textOr(paths.logsDestDir) + "/" + std::string(EXPORT_RECORD_NAME));
}

void useEarlierRecord(ExportJob &job) {
    job.record.vouchedReferences.clear();
    for (const FileSet *set : {&job.plan.imageSet, &job.plan.objectSet}) {
        forEachInOrder(set->get(), [](FileNode &node) { node.recordVouches = false; });
    }
    const std::string path = recordPathOf(job.paths);
    if (job.record.compareContents) {
        reportRecord(job.run, ZR_RECORD_NOT_READ, 0, path);
        return;
    }
    int error = 0;
    const std::optional<platform::WholeFile> file = platform::readWholeFile(path, &error);
    if (!file) {
        reportRecord(job.run, error == ENOENT ? ZR_RECORD_NONE : ZR_RECORD_UNREADABLE,
                     error == ENOENT ? 0 : error, path);
        return;
    }
    ExportRecord record;
    const RecordReading reading = decodeRecord(file->bytes, record);
    std::int32_t state = stateOf(reading);
    if (state == ZR_RECORD_USED && record.writer != EXPORT_RECORD_WRITER) {
        state = ZR_RECORD_OTHER_WRITER;
    }
    if (state == ZR_RECORD_USED && (record.exportFolder != exportFolderOf(job) ||
                                    record.sceneSource != textOr(job.paths.sceneSourcePath))) {
        state = ZR_RECORD_OTHER_EXPORT;
    }
    if (state == ZR_RECORD_USED) {
        markVouched(job, record, {file->state.identity.device, file->state.modifiedNs});
    }
    reportRecord(job.run, state, 0, path);
}

void writeRunRecord(ExportJob &job) {
    const std::optional<platform::FileIdentity> folder = exportFolderOf(job);
    if (!folder) {
        return;
    }
    ExportRecord record;
    record.exportFolder = *folder;
    record.sceneSource = textOr(job.paths.sceneSourcePath);
    record.files = std::move(job.record.files);
    const std::string bytes = encodeRecord(record);
    job.record.files.clear();
    // A record that cannot be written leaves the earlier one, whose states no longer match the
    // files written since: those are compared next time, and nothing is lost.
    platform::writeWholeFile(recordPathOf(job.paths), bytes.data(), bytes.size());
}

} // namespace exporter
