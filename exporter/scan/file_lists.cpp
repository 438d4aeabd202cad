#include "exporter/scan/file_lists.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "exporter/core/export_job.h"
#include "exporter/core/host_feedback.h"
#include "exporter/core/monitor_captions.h"
#include "exporter/core/path_rules.h"
#include "exporter/scan/reported_files.h"
#include "exporter/scan/sequence_frames.h"

namespace exporter {

namespace {

// Starts every walk so that the first path met is never taken for a repeat.
constexpr std::string_view NO_PREVIOUS_PATH = " ";

// Lists the source under its plain name or, when another source holds that name, under the
// first numbered form that is free or already its own. Returns the source's entry. A new entry
// keeps the reference it was met by.
FileNode *enterFile(FileSet &set, const ReportedFiles::File &file, FileKind kind,
                    ExportPlan &plan) {
    const std::int32_t listedBefore = plan.countOf(kind);
    for (std::int32_t counter = 0;; ++counter) {
        std::int32_t clash = 0;
        FileNode *listed = insertFile(set, file.sourcePath, file.fileName, counter, clash, kind,
                                      file.flag, plan.countOf(kind), &file.readable);
        if (clash == 0) {
            if (plan.countOf(kind) > listedBefore) {
                plan.referencesOf(kind).push_back(file.reference);
            }
            return listed;
        }
    }
}

void collectObjects(const ItemServices &items, const ObjectServices &objects,
                    const ScanInput &input, ExportPlan &plan) {
    ReportedFiles reported(FileKind::Object, [&plan](const ReportedFiles::File &file) {
        enterFile(plan.objectSet, file, FileKind::Object, plan);
    });
    std::string previous(NO_PREVIOUS_PATH);
    for (ZrItemId item = items.firstItem(ZR_ITEM_OBJECT, 0); item != 0;
         item = items.nextItem(item)) {
        const char *filename = objects.objectFilename(item);
        if (filename == nullptr) {
            continue;
        }
        std::string path(filename);
        if (path == previous) {
            continue;
        }
        const std::int32_t isNullObject =
            ZR_IS_NULL_OBJECT(objects.pointCount(item), objects.polygonCount(item)) ? 1 : 0;
        ReportedFiles::File file;
        file.sourcePath = resolveSourcePath(FileKind::Object, path, input.paths);
        file.fileName = destinationName(path, 0);
        file.flag = isNullObject;
        file.reference = path;
        reported.add(std::move(file));
        previous = std::move(path);
    }
    reported.finish();
}

// Marks listed frames as the frames of their sequences, numbering the sequences in the order
// met. A file already listed (as a still, say) joins the sequence too: one file has one
// destination, and the sequence must find it under its pattern. A file that is a frame of two
// sequences (a1001.tga: frame 1001 of a.tga, frame 1 of a1.tga) ties the two together: they
// are placed under one prefix, where the one exported file is a frame of each.
class FrameMarker {
public:
    explicit FrameMarker(std::vector<ImageSequence> &sequences) : sequences_(sequences) {}

    void mark(FileNode &node, std::string_view framePath, std::int32_t frame,
              const JobPaths &paths) {
        // Frames come sequence after sequence: the last sequence's names serve most of them.
        std::string reference = sequenceReferenceOf(framePath, frame);
        if (!last_ || reference != last_->reference) {
            std::string source = resolveSourcePath(FileKind::Image, reference, paths);
            const auto [known, added] =
                orders_.try_emplace(source, static_cast<std::int32_t>(sequences_.size()));
            if (added) {
                sequences_.push_back(ImageSequence{std::move(source),
                                                   destinationName(reference, 0),
                                                   known->second,
                                                   {},
                                                   reference});
            }
            last_ = Last{std::move(reference), known->second};
        }
        if (node.sequenceOrder == NOT_A_FRAME) {
            node.sequenceOrder = last_->order;
        } else {
            join(node.sequenceOrder, last_->order);
        }
    }

    // After the last mark: each sequence names the first-met sequence of those it is tied to.
    void finish() {
        for (ImageSequence &sequence : sequences_) {
            sequence.placedWith = firstOfTied(sequence.placedWith);
        }
    }

private:
    struct Last {
        std::string reference;
        std::int32_t order;
    };

    // While marking, placedWith links each sequence towards the first-met of those it is tied
    // to, which links to itself.
    std::int32_t firstOfTied(std::int32_t order) {
        while (sequences_[static_cast<std::size_t>(order)].placedWith != order) {
            order = sequences_[static_cast<std::size_t>(order)].placedWith;
        }
        return order;
    }

    void join(std::int32_t one, std::int32_t other) {
        const std::int32_t a = firstOfTied(one);
        const std::int32_t b = firstOfTied(other);
        sequences_[static_cast<std::size_t>(std::max(a, b))].placedWith = std::min(a, b);
    }

    std::vector<ImageSequence> &sequences_;
    std::map<std::string, std::int32_t> orders_; // by source
    std::optional<Last> last_;
};

void collectImages(const ImageListServices &images, const ScanInput &input, ExportPlan &plan) {
    // A step below 1 would never reach the last frame. The frame counter is wider than a
    // frame number so that a range ending at the largest frame number still ends.
    const std::int64_t frameStep = std::max<std::int32_t>(input.frames.frameStep, 1);
    FrameMarker frames(plan.imageSequences);
    ReportedFiles reported(FileKind::Image, [&](const ReportedFiles::File &file) {
        FileNode *node = enterFile(plan.imageSet, file, FileKind::Image, plan);
        if (file.frame && node != nullptr) {
            frames.mark(*node, file.framePath, *file.frame, input.paths);
        }
    });
    for (ZrImageId image = images.firstImage(); image != 0; image = images.nextImage(image)) {
        // A repeat is skipped within one image only: the same frame file reported by another
        // image may be a frame of another sequence, which must learn of it.
        std::string previous(NO_PREVIOUS_PATH);
        for (std::int64_t frame = input.frames.firstFrame; frame <= input.frames.lastFrame;
             frame += frameStep) {
            const char *filename = images.imageFilename(image, static_cast<std::int32_t>(frame));
            if (filename == nullptr) {
                continue;
            }
            std::string path(filename);
            // A still or a clip is one file at every frame: once the host names one, the rest of
            // the range cannot add to the list, and a long range would ask for nothing but it.
            const bool oneFile = path.find(SEQUENCE_SUFFIX) == std::string::npos;
            if (path == previous) {
                if (oneFile) {
                    break;
                }
                continue;
            }
            std::string cut = path;
            const auto sequenceAt = cut.find(SEQUENCE_SUFFIX);
            if (sequenceAt != std::string::npos) {
                cut.erase(sequenceAt);
            }
            std::int32_t isClip = 0;
            if (const auto at = cut.find(CLIP_SUFFIX); at != std::string::npos) {
                cut.erase(at);
                isClip = 1;
            }
            ReportedFiles::File file;
            file.sourcePath = resolveSourcePath(FileKind::Image, cut, input.paths);
            file.fileName = destinationName(cut, 0);
            file.flag = isClip;
            if (sequenceAt != std::string::npos && isClip == 0) {
                file.framePath = std::move(cut);
                file.frame = static_cast<std::int32_t>(frame);
            } else {
                file.reference = path;
            }
            reported.add(std::move(file));
            previous = std::move(path);
            if (oneFile) {
                break;
            }
        }
    }
    reported.finish();
    frames.finish();
}

} // namespace

std::int32_t buildFileLists(const ScanInput &input, ExportPlan &plan) {
    stepMonitor(input.run, 1, OBJECT_LIST_CAPTION, "Processing");
    collectFiles(FileKind::Object, input, plan);
    stepMonitor(input.run, 1, OBJECT_LIST_CAPTION, "Complete");
    stepMonitor(input.run, 1, IMAGE_LIST_CAPTION, "Processing");
    collectFiles(FileKind::Image, input, plan);
    stepMonitor(input.run, 1, IMAGE_LIST_CAPTION, "Complete");
    return 1;
}

void collectFiles(FileKind kind, const ScanInput &input, ExportPlan &plan) {
    const HostServices &services = input.services;
    if (kind == FileKind::Object && services.items != nullptr && services.objects != nullptr) {
        collectObjects(*services.items, *services.objects, input, plan);
    } else if (kind == FileKind::Image && services.images != nullptr) {
        collectImages(*services.images, input, plan);
    }
}

} // namespace exporter
