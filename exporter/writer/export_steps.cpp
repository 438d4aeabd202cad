#include "exporter/writer/export_steps.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "exporter/core/export_job.h"
#include "exporter/core/host_feedback.h"
#include "exporter/core/path_rules.h"
#include "exporter/core/run_report.h"
#include "exporter/core/write_errors.h"
#include "exporter/writer/file_copy.h"
#include "exporter/writer/object_rewrite.h"
#include "exporter/writer/scene_rewrite.h"
#include "exporter/writer/working_copy.h"
#include "platform/platform.h"
#include "platform/side_by_side.h"

namespace exporter {

namespace {

void stepForEntry(const ExportJob &job, const FileNode &node) {
    stepMonitor(job.run, 0, nullptr, node.fileName.c_str());
    stepMonitor(job.run, 1, nullptr, nullptr);
}

FileFate fateOf(const FileCopy &copy) {
    switch (copy.result) {
    case CopyResult::Copied: return {ZR_REPORT_WRITTEN, copy.bytesCopied, {}, false};
    case CopyResult::Unchanged: return {ZR_REPORT_UNCHANGED, 0, {}, false};
    case CopyResult::SourceChanged: return {ZR_REPORT_NOT_WRITTEN, 0, copy.failure, true};
    case CopyResult::SourceMissing:
    case CopyResult::WriteFailed: break;
    }
    return {ZR_REPORT_NOT_WRITTEN, 0, copy.failure, false};
}

// Writes handed to the helpers ahead of the one whose result comes next: enough to keep them
// busy, few enough that a long sequence is never queued whole.
constexpr std::size_t WRITES_AHEAD = 64;

// Hands the writes of items (made by makeTask) to the helpers in order, a few ahead of the
// result taken.
template <typename Item, typename MakeTask> class WritesInOrder {
public:
    using Result = std::invoke_result_t<std::invoke_result_t<MakeTask, const Item &>>;

    WritesInOrder(const std::vector<Item> &items, MakeTask makeTask)
        : items_(items), makeTask_(std::move(makeTask)),
          writes_(platform::helpersFor(items.size())) {}

    // The result of the next item's write.
    Result nextResult() {
        for (; added_ < std::min(items_.size(), taken_ + 1 + WRITES_AHEAD); ++added_) {
            writes_.add(makeTask_(items_[added_]));
        }
        return writes_.result(taken_++);
    }

private:
    const std::vector<Item> &items_;
    MakeTask makeTask_;
    platform::SideBySide<Result> writes_;
    std::size_t added_ = 0;
    std::size_t taken_ = 0;
};

// The entries of a set that the export reads and writes, in set order: neither a null object,
// nor a file that is its own destination, nor one the earlier export's record vouches for.
std::vector<const FileNode *> entriesToWrite(const FileSet &set) {
    std::vector<const FileNode *> entries;
    forEachInOrder(set.get(), [&entries](const FileNode &node) {
        if (!node.isNullObject && !node.isOwnDestination && !node.recordVouches) {
            entries.push_back(&node);
        }
    });
    return entries;
}

// A file written or found unchanged goes into this run's record, when both its states are known:
// the source as it was read, the destination as it stands.
void noteRecorded(FileNode &node, const std::optional<platform::NameState> &source,
                  const std::optional<platform::NameState> &destination) {
    node.recorded = source && destination;
    if (node.recorded) {
        node.sourceState = source;
        node.destinationSeen = {true, true, destination->size, *destination};
    }
}

// What the destination holds after a copy or a rewrite that left it as it was: the file the plan
// saw there, when it saw one.
std::optional<platform::NameState> seenState(const FileNode &node) {
    const platform::DestinationSeen &seen = node.destinationSeen;
    return seen.known && seen.regular ? std::optional(seen.state) : std::nullopt;
}

} // namespace

void createContentDirectories(ExportJob &job) {
    const std::string &exportDir = textOr(job.choices.exportDirEdit);
    platform::makeDirectories(exportDir);
    if (job.choices.projectNameEdit && !job.choices.projectNameEdit->empty()) {
        for (const char *top : {"scenes", "objects", "images", "logs"}) {
            platform::makeDirectory(exportDir + "/" + top);
        }
    }
    for (const Text *folder : {&job.paths.scenesDestDir, &job.paths.objectsDestDir,
                               &job.paths.imagesDestDir, &job.paths.logsDestDir}) {
        platform::makeDirectory(textOr(*folder));
    }
}

// Files are written a few at a time; the monitor's steps and the error entries still come in
// set order, as they would one file after another. No destination is a file the export reads
// (the plan saw to it), so no write changes what another one reads.
void exportImageFiles(FileSet &imageSet, ExportJob &job) {
    const std::vector<const FileNode *> entries = entriesToWrite(imageSet);
    // The copies only read the entries and the paths, which stay as they are while they run.
    const JobPaths &paths = job.paths;
    WritesInOrder copies(entries, [&paths](const FileNode *entry) {
        return [entry, &paths] {
            return copyFile(entry->sourcePath, destPathOf(*entry, FileKind::Image, paths),
                            entry->destinationSeen);
        };
    });
    std::size_t next = 0;
    forEachInOrder(imageSet.get(), [&](FileNode &node) {
        stepForEntry(job, node);
        if (node.recordVouches) {
            node.recorded = true;
            reportPlannedFile(job, node, FileKind::Image, {ZR_REPORT_UNCHANGED, 0, {}, false});
            return;
        }
        if (next == entries.size() || entries[next] != &node) {
            reportUnwrittenPlannedFile(job, node, FileKind::Image);
            return;
        }
        ++next;
        const FileCopy copy = copies.nextResult();
        // A source that cannot be read was reported by the scan already, unless it was found
        // then: it went before it could be copied, and its destination is not written.
        const bool vanished =
            copy.result == CopyResult::SourceMissing && node.status != FileStatus::NotFound;
        if (copy.result == CopyResult::WriteFailed || vanished) {
            addWriteError(destPathOf(node, FileKind::Image, job.paths), job);
        } else if (copy.result == CopyResult::SourceChanged) {
            addChangedSourceError(destPathOf(node, FileKind::Image, job.paths), node.sourcePath,
                                  job);
        } else if (copy.result == CopyResult::Copied) {
            noteRecorded(node, copy.sourceRead, copy.landed);
        } else if (copy.result == CopyResult::Unchanged) {
            noteRecorded(node, copy.sourceRead, seenState(node));
        }
        reportPlannedFile(job, node, FileKind::Image, fateOf(copy));
    });
}

void exportObjectFiles(FileSet &objectSet, const FileSet &imageSet, ExportJob &job) {
    struct Rewrite {
        RewriteResult result = RewriteResult::Written;
        std::vector<std::string> unrelocated;
        RewriteDetail detail;
    };
    const std::vector<const FileNode *> entries = entriesToWrite(objectSet);
    // The rewrites only read the job, which stays as it is while they run; what they find to
    // report is entered here, in order.
    const ExportJob &settled = job;
    WritesInOrder rewrites(entries, [&imageSet, &settled](const FileNode *entry) {
        return [entry, &imageSet, &settled] {
            Rewrite rewrite;
            rewrite.result = rewriteObjectFile(
                entry->sourcePath, destPathOf(*entry, FileKind::Object, settled.paths), imageSet,
                settled, rewrite.unrelocated, entry->destinationSeen, &rewrite.detail);
            return rewrite;
        };
    });
    std::size_t next = 0;
    forEachInOrder(objectSet.get(), [&](FileNode &node) {
        stepForEntry(job, node);
        if (node.recordVouches) {
            node.recorded = true;
            reportPlannedFile(job, node, FileKind::Object, {ZR_REPORT_UNCHANGED, 0, {}, false});
            return;
        }
        if (next == entries.size() || entries[next] != &node) {
            reportUnwrittenPlannedFile(job, node, FileKind::Object);
            return;
        }
        ++next;
        Rewrite rewrite = rewrites.nextResult();
        for (const std::string &reference : rewrite.unrelocated) {
            addUnrelocatedReference(reference, node.sourcePath, job);
        }
        // As for an image, a source found by the scan that is gone by now is a failed write.
        const bool vanished =
            rewrite.result == RewriteResult::SourceMissing && node.status != FileStatus::NotFound;
        if (rewrite.result == RewriteResult::WriteFailed || vanished) {
            addWriteError(destPathOf(node, FileKind::Object, job.paths), job);
        } else if (rewrite.result == RewriteResult::SourceChanged) {
            addChangedSourceError(destPathOf(node, FileKind::Object, job.paths), node.sourcePath,
                                  job);
        }
        FileFate fate{ZR_REPORT_NOT_WRITTEN, 0, rewrite.detail.failure,
                      rewrite.result == RewriteResult::SourceChanged};
        if (rewrite.result == RewriteResult::Written) {
            fate.outcome = rewrite.detail.landed ? ZR_REPORT_WRITTEN : ZR_REPORT_UNCHANGED;
            fate.bytes = rewrite.detail.bytes;
            // An object with a reference left as it was is rewritten every time, so that its
            // error is entered again.
            if (rewrite.unrelocated.empty()) {
                noteRecorded(node, rewrite.detail.sourceRead,
                             rewrite.detail.landed ? rewrite.detail.landedState : seenState(node));
                if (node.recorded && !rewrite.detail.relocated.empty()) {
                    job.record.references[&node] = std::move(rewrite.detail.relocated);
                }
            }
        }
        reportPlannedFile(job, node, FileKind::Object, fate);
    });
}

std::int32_t exportSceneFile(const HostLocal *hostLocal, ExportJob &job) {
    const std::string &outputPath = job.plan.scenePath;
    const WorkingCopy workingCopy(textOr(job.paths.scenesDestDir));
    if (!workingCopy.save(hostLocal)) {
        showErrorMessage("Unable to create temporary copy of scene", nullptr);
        // The exported scene is the destination that was not created: without an entry the
        // run would end with "Processing Complete" over a tree that holds no scene.
        addWriteError(outputPath, job);
        // No file could be reserved for the copy, or the host did not save the scene into it.
        if (workingCopy.path().empty()) {
            reportOwnFileNotWritten(job.run, ZR_REPORT_WORKING_COPY,
                                    textOr(job.paths.scenesDestDir), ZR_REPORT_STEP_CREATE,
                                    workingCopy.reserveError().value());
        } else {
            reportOwnFileNotWritten(job.run, ZR_REPORT_WORKING_COPY, workingCopy.path(),
                                    ZR_REPORT_STEP_WRITE, ZR_REPORT_NO_CAUSE);
        }
        return 0;
    }
    // A working copy that cannot be read back leaves the tree without a scene, as a refused
    // save does.
    SceneRewriteDetail detail;
    if (rewriteSceneFile(workingCopy.path(), outputPath, job.plan.objectSet, job.plan.imageSet, job,
                         &detail) != RewriteResult::Written) {
        addWriteError(outputPath, job);
        if (detail.readFailure.step != platform::WriteStep::None) {
            reportOwnFileNotWritten(job.run, ZR_REPORT_WORKING_COPY, workingCopy.path(),
                                    detail.readFailure);
        } else {
            reportOwnFileNotWritten(job.run, ZR_REPORT_SCENE, outputPath, detail.writeFailure);
        }
    } else {
        job.ownFiles.scene = detail.bytes;
    }
    return 1;
}

} // namespace exporter
