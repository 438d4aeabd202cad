#include "exporter/scan/file_lists.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exporter/core/export_job.h"
#include "exporter/core/host_feedback.h"
#include "exporter/core/module_state.h"
#include "exporter/core/ordered_batch.h"
#include "exporter/scan/path_rules.h"
#include "exporter/scan/sequence_frames.h"

namespace exporter {

namespace {

// Starts every walk so that the first path met is never taken for a repeat.
constexpr std::string_view NO_PREVIOUS_PATH = " ";

// A file the host reported, as the scan enters it.
struct Reported {
    std::string sourcePath;
    std::string fileName;
    std::int32_t flag = 0; // null object or clip
    // A frame of a sequence: its path without the suffix, and its frame number.
    std::string framePath;
    std::int32_t frame = -1;
};

// Whether each reported source can be read, tried a few at a time: a scene of thousands of
// files would otherwise wait on one look-up after another. A null object is never read.
std::vector<char> readableSources(const std::vector<Reported> &reported, FileKind kind) {
    OrderedBatch<char> tries(reported.size(), batchHelpers(reported.size()),
                             [&reported, kind](std::size_t index) -> char {
                                 const Reported &file = reported[index];
                                 return kind == FileKind::Object && file.flag != 0
                                            ? 0
                                            : static_cast<char>(fileExists(file.sourcePath));
                             });
    std::vector<char> readable(reported.size());
    for (std::size_t index = 0; index < reported.size(); ++index) {
        readable[index] = tries.result(index);
    }
    return readable;
}

// Lists the source under its plain name or, when another source holds that name, under the
// first numbered form that is free or already its own. Returns the source's entry.
FileNode *enterFile(FileSet &set, const Reported &file, bool readable, FileKind kind,
                    ExportJob &job) {
    for (std::int32_t counter = 0;; ++counter) {
        std::int32_t clash = 0;
        FileNode *listed =
            insertFile(set, file.sourcePath, file.fileName, destinationName(file.fileName, counter),
                       clash, kind, file.flag, job, readable);
        if (clash == 0) {
            return listed;
        }
    }
}

void collectObjects(const ItemServices &items, const ObjectServices &objects, ExportJob &job) {
    std::vector<Reported> reported;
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
            objects.pointCount(item) < 2 && objects.polygonCount(item) == 0 ? 1 : 0;
        reported.push_back({resolveSourcePath(FileKind::Object, path, job),
                            destinationName(path, 0),
                            isNullObject,
                            {},
                            -1});
        previous = std::move(path);
    }
    const std::vector<char> readable = readableSources(reported, FileKind::Object);
    for (std::size_t index = 0; index < reported.size(); ++index) {
        enterFile(job.objectSet, reported[index], readable[index] != 0, FileKind::Object, job);
    }
}

// Marks listed frames as the frames of their sequences, numbering the sequences in the order
// met. A file already listed (as a still, say) joins the sequence too: one file has one
// destination, and the sequence must find it under its pattern. A file that is a frame of two
// sequences stays with the first.
class FrameMarker {
public:
    void mark(FileNode &node, std::string_view framePath, std::int32_t frame, ExportJob &job) {
        if (!node.sequenceKey.empty()) {
            return;
        }
        // Frames come sequence after sequence: the last sequence's names serve most of them.
        std::string reference = sequenceReferenceOf(framePath, frame);
        if (!last_ || reference != last_->reference) {
            std::string key = toLowerAscii(resolveSourcePath(FileKind::Image, reference, job));
            const std::int32_t order =
                orders_.try_emplace(key, static_cast<std::int32_t>(orders_.size())).first->second;
            std::string name = destinationName(reference, 0);
            last_ = Sequence{std::move(reference), std::move(key), std::move(name), order};
        }
        node.sequenceKey = last_->key;
        node.sequenceName = last_->name;
        node.sequenceOrder = last_->order;
    }

private:
    struct Sequence {
        std::string reference;
        std::string key; // the lower-cased source of the sequence's own reference
        std::string name;
        std::int32_t order;
    };
    std::map<std::string, std::int32_t> orders_; // by key
    std::optional<Sequence> last_;
};

void collectImages(const ImageListServices &images, ExportJob &job) {
    // A step below 1 would never reach the last frame. The frame counter is wider than a
    // frame number so that a range ending at the largest frame number still ends.
    const std::int64_t frameStep = std::max<std::int32_t>(job.frameStep, 1);
    std::vector<Reported> reported;
    std::string previous(NO_PREVIOUS_PATH);
    for (ZrImageId image = images.firstImage(); image != 0; image = images.nextImage(image)) {
        for (std::int64_t frame = job.firstFrame; frame <= job.lastFrame; frame += frameStep) {
            const char *filename = images.imageFilename(image, static_cast<std::int32_t>(frame));
            if (filename == nullptr) {
                continue;
            }
            std::string path(filename);
            if (path == previous) {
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
            const bool isFrame = sequenceAt != std::string::npos && isClip == 0;
            reported.push_back({resolveSourcePath(FileKind::Image, cut, job),
                                destinationName(cut, 0), isClip, isFrame ? cut : std::string(),
                                isFrame ? static_cast<std::int32_t>(frame) : -1});
            previous = std::move(path);
        }
    }
    const std::vector<char> readable = readableSources(reported, FileKind::Image);
    FrameMarker frames;
    for (std::size_t index = 0; index < reported.size(); ++index) {
        const Reported &file = reported[index];
        FileNode *node = enterFile(job.imageSet, file, readable[index] != 0, FileKind::Image, job);
        if (file.frame >= 0 && node != nullptr) {
            frames.mark(*node, file.framePath, file.frame, job);
        }
    }
}

} // namespace

std::int32_t buildFileLists(ExportJob &job) {
    stepMonitor(job, 1, "Obtaining Object File List", "Processing");
    collectFiles(FileKind::Object, job);
    stepMonitor(job, 1, "Obtaining Object File List", "Complete");
    stepMonitor(job, 1, "Obtaining Image File List", "Processing");
    collectFiles(FileKind::Image, job);
    stepMonitor(job, 1, "Obtaining Image File List", "Complete");
    return 1;
}

void collectFiles(FileKind kind, ExportJob &job) {
    const HostServices &services = moduleState().services;
    if (kind == FileKind::Object && services.items != nullptr && services.objects != nullptr) {
        collectObjects(*services.items, *services.objects, job);
    } else if (kind == FileKind::Image && services.images != nullptr) {
        collectImages(*services.images, job);
    }
}

} // namespace exporter
