#include "exporter/writer/record_use.h"

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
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

// The planned entries that may be recorded, in the order a record lists them (images, then
// objects, each in set order), found for the recorded destinations of an earlier record. Where
// the scene is as it was, each is where the walk stands; otherwise it is looked up by its key.
class PlannedEntries {
public:
    explicit PlannedEntries(const ExportJob &job) : job_(job) {
        for (const FileKind kind : {FileKind::Image, FileKind::Object}) {
            const FileSet &set = kind == FileKind::Image ? job.plan.imageSet : job.plan.objectSet;
            forEachInOrder(set.get(), [this, kind](FileNode &node) {
                if (!node.isNullObject && !node.isOwnDestination) {
                    inOrder_.push_back({&node, kind});
                }
            });
        }
    }

    // The entry that goes to the recorded destination, or null.
    FileNode *find(const RecordedFile &file) {
        constexpr std::size_t LOOK_AHEAD = 4;
        for (std::size_t at = next_; at < std::min(inOrder_.size(), next_ + LOOK_AHEAD); ++at) {
            if (goesTo(inOrder_[at], file)) {
                next_ = at + 1;
                return inOrder_[at].node;
            }
        }
        return byKey(file);
    }

private:
    struct Planned {
        FileNode *node;
        FileKind kind;
    };

    bool goesTo(const Planned &planned, const RecordedFile &file) const {
        return planned.kind == file.kind &&
               relativePathOf(*planned.node, planned.kind, job_.paths) == file.destination;
    }

    // The entry that holds the destination's name as its key, when that very entry goes there (a
    // name a moved entry holds goes unfound, and its file is compared).
    FileNode *byKey(const RecordedFile &file) const {
        const FileSet &set =
            file.kind == FileKind::Image ? job_.plan.imageSet : job_.plan.objectSet;
        FileNode *node =
            findByKey(set, toLowerAscii(std::string(platform::fileNameOf(file.destination))));
        if (node == nullptr || node->isNullObject || node->isOwnDestination ||
            !goesTo({node, file.kind}, file)) {
            return nullptr;
        }
        return node;
    }

    const ExportJob &job_;
    std::vector<Planned> inOrder_;
    std::size_t next_ = 0;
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

std::int32_t stateOf(RecordReading reading) {
    switch (reading) {
    case RecordReading::Read: break;
    case RecordReading::OtherFormat: return ZR_RECORD_OTHER_FORMAT;
    case RecordReading::Damaged: return ZR_RECORD_DAMAGED;
    }
    return ZR_RECORD_USED;
}

// Reads the record at path, marking what it proves once the whole of it is found sound and this
// export's. What became of it, as the report tells it.
std::int32_t readEarlierRecord(ExportJob &job, const std::string &path, std::int32_t &cause) {
    platform::FileReader file;
    int error = 0;
    if (!file.open(path, error)) {
        cause = error == ENOENT ? 0 : error;
        return error == ENOENT ? ZR_RECORD_NONE : ZR_RECORD_UNREADABLE;
    }
    const platform::NameState &written = file.state();
    const RecordClock clock{written.identity.device, written.modifiedNs};
    // What the files prove holds only once the checksum is read, at the end: until then only
    // the entries are kept, not the record.
    std::vector<FileNode *> proven;
    std::map<const FileNode *, std::vector<RecordedReference>> references;
    PlannedEntries planned(job);
    RecordHeader header;
    const RecordReading reading = readRecord(
        written.size, [&file](char *buffer, std::size_t count) { return file.read(buffer, count); },
        header,
        [&](RecordedFile &&recorded) {
            FileNode *node = planned.find(recorded);
            if (node != nullptr && vouches(recorded, *node, clock, job)) {
                proven.push_back(node);
                if (!recorded.references.empty()) {
                    references[node] = std::move(recorded.references);
                }
            }
        });
    if (file.failed()) {
        cause = EIO;
        return ZR_RECORD_UNREADABLE;
    }
    std::int32_t state = stateOf(reading);
    if (state == ZR_RECORD_USED && header.writer != EXPORT_RECORD_WRITER) {
        state = ZR_RECORD_OTHER_WRITER;
    }
    if (state == ZR_RECORD_USED && (header.exportFolder != exportFolderOf(job) ||
                                    header.sceneSource != textOr(job.paths.sceneSourcePath))) {
        state = ZR_RECORD_OTHER_EXPORT;
    }
    if (state == ZR_RECORD_USED) {
        for (FileNode *node : proven) {
            node->recordVouches = true;
        }
        job.record.references = std::move(references);
    }
    return state;
}

// The recorded entries of both sets, images first, each in set order.
template <typename Visit> void forEachRecorded(const ExportJob &job, const Visit &visit) {
    for (const FileKind kind : {FileKind::Image, FileKind::Object}) {
        const FileSet &set = kind == FileKind::Image ? job.plan.imageSet : job.plan.objectSet;
        forEachInOrder(set.get(), [&](const FileNode &node) {
            if (node.recorded) {
                visit(node, kind);
            }
        });
    }
}

} // namespace

std::string recordPathOf(const JobPaths &paths) {
    return toBackslashes(textOr(paths.logsDestDir) + "/" + std::string(EXPORT_RECORD_NAME));
}

void useEarlierRecord(ExportJob &job) {
    job.record.references.clear();
    for (const FileSet *set : {&job.plan.imageSet, &job.plan.objectSet}) {
        forEachInOrder(set->get(), [](FileNode &node) {
            node.recordVouches = false;
            node.recorded = false;
        });
    }
    const std::string path = recordPathOf(job.paths);
    std::int32_t cause = 0;
    const std::int32_t state =
        job.record.compareContents ? ZR_RECORD_NOT_READ : readEarlierRecord(job, path, cause);
    reportRecord(job.run, state, cause, path);
}

void writeRunRecord(ExportJob &job) {
    const std::optional<platform::FileIdentity> folder = exportFolderOf(job);
    if (!folder) {
        return;
    }
    RecordHeader header{EXPORT_RECORD_WRITER, *folder, textOr(job.paths.sceneSourcePath), 0};
    forEachRecorded(job, [&header](const FileNode &, FileKind) { ++header.files; });
    // Written as every export file is, and whole or not at all. Nothing stands in for the earlier
    // record at the name: the new file lands over it.
    platform::BinaryFile out;
    if (!out.open(recordPathOf(job.paths), platform::BinaryFile::Mode::Write,
                  {true, false, 0, {}})) {
        return;
    }
    RecordEncoder encoder(
        [&out](std::string_view piece) { return out.write(piece.data(), piece.size()); });
    encoder.header(header);
    const std::vector<RecordedReference> none;
    forEachRecorded(job, [&](const FileNode &node, FileKind kind) {
        const auto references = job.record.references.find(&node);
        encoder.file({kind, relativePathOf(node, kind, job.paths), *node.sourceState,
                      node.destinationSeen.state,
                      references == job.record.references.end() ? none : references->second});
    });
    // A record that cannot be written leaves the earlier one, whose states no longer match the
    // files written since: those are compared next time, and nothing is lost.
    if (encoder.finish()) {
        out.close();
    }
}

} // namespace exporter
