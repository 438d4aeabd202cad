#include "exporter/writer/destination_plan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "exporter/core/export_job.h"
#include "exporter/scan/path_rules.h"
#include "platform/platform.h"

namespace exporter {

namespace {

using platform::FileIdentity;

constexpr std::string_view NOT_FOUND_HEADING = "file not found: ";

struct Entry {
    FileKind kind;
    FileNode *node;
    std::optional<FileIdentity> source;
};

class Planner {
public:
    explicit Planner(ExportJob &job) : job_(job) {}

    void plan() {
        listEntries(FileKind::Object, job_.objectSet);
        listEntries(FileKind::Image, job_.imageSet);
        if (const auto scene = platform::fileIdentity(textOr(job_.sceneSourcePath))) {
            sources_.insert(*scene);
        }
        for (const Entry &entry : singles_) {
            if (!isHarmless(entry, entry.node->destPath)) {
                move(entry);
            }
        }
        for (const auto &[order, frames] : sequences_) {
            placeSequence(frames);
        }
        placeScene();
    }

private:
    void listEntries(FileKind kind, const FileSet &set) {
        forEachInOrder(set.get(), [&](FileNode &node) {
            // A null object is never read nor written; its name stays its own all the same.
            if (node.isNullObject == 1) {
                taken_[kind].insert(node.key);
                return;
            }
            const Entry entry{kind, &node, platform::fileIdentity(node.sourcePath)};
            if (entry.source) {
                sources_.insert(*entry.source);
            }
            if (node.sequenceOrder >= 0) {
                sequences_[node.sequenceOrder].push_back(entry);
            } else {
                taken_[kind].insert(node.key);
                singles_.push_back(entry);
            }
        });
    }

    // Writing the file that is at the destination (if any) loses nothing the export reads: it
    // is no source, or it is the entry's own source itself, which is left where it is. A
    // symlink to the own source is not the file itself: the entry goes elsewhere.
    bool isHarmless(const Entry &entry, const std::string &destPath) const {
        const auto present = platform::fileIdentity(destPath);
        if (!present || !sources_.contains(*present)) {
            return true;
        }
        return present == entry.source && !platform::isSymbolicLink(destPath);
    }

    // A name that no other entry holds and whose file is harmless to the entry.
    bool isFree(const Entry &entry, const std::string &name) const {
        return !takenIn(entry.kind).contains(toLowerAscii(name)) &&
               isHarmless(entry, destinationPath(entry.kind, PathForm::Absolute, name, job_));
    }

    const std::set<std::string> &takenIn(FileKind kind) const {
        static const std::set<std::string> none;
        const auto found = taken_.find(kind);
        return found == taken_.end() ? none : found->second;
    }

    // To the next free numbered name, as a clash of names would.
    void move(const Entry &entry) {
        taken_[entry.kind].erase(entry.node->key);
        for (std::int32_t counter = 1;; ++counter) {
            const std::string name = destinationName(entry.node->fileName, counter);
            if (isFree(entry, name)) {
                assign(entry, name);
                return;
            }
        }
    }

    // The first prefix, from none on, under which every frame has a free name.
    void placeSequence(const std::vector<Entry> &frames) {
        for (std::int32_t counter = 0;; ++counter) {
            const bool allFree = std::all_of(frames.begin(), frames.end(), [&](const Entry &frame) {
                return isFree(frame, destinationName(frame.node->fileName, counter));
            });
            if (!allFree) {
                continue;
            }
            const std::string reference =
                destinationPath(FileKind::Image, PathForm::Relative,
                                destinationName(frames.front().node->sequenceName, counter), job_);
            for (const Entry &frame : frames) {
                assign(frame, destinationName(frame.node->fileName, counter));
                frame.node->sequenceRelativePath = reference;
            }
            return;
        }
    }

    void assign(const Entry &entry, const std::string &name) {
        FileNode &node = *entry.node;
        const std::string previous = node.destPath;
        node.relativePath = destinationPath(entry.kind, PathForm::Relative, name, job_);
        node.destPath = destinationPath(entry.kind, PathForm::Absolute, name, job_);
        taken_[entry.kind].insert(toLowerAscii(name));
        if (node.destPath == previous || node.status != NOT_FOUND_STATUS) {
            return;
        }
        // A missing file's entry advises where it would have gone: there, from now on.
        for (ErrorEntry &error : job_.errors) {
            if (error.heading == NOT_FOUND_HEADING && error.detail == node.sourcePath &&
                error.advice == previous) {
                error.advice = node.destPath;
            }
        }
    }

    void placeScene() {
        const auto present = platform::fileIdentity(textOr(job_.modifiedScenePath));
        if (!present || !sources_.contains(*present)) {
            return;
        }
        const std::string sceneName = textOr(job_.modifiedSceneName);
        for (std::int32_t counter = 1;; ++counter) {
            const std::string name = destinationName(sceneName, counter);
            const std::string path = textOr(job_.scenesDestDir) + "/" + name;
            const auto there = platform::fileIdentity(path);
            if (!there || !sources_.contains(*there)) {
                job_.modifiedSceneName = name;
                job_.modifiedScenePath = path;
                return;
            }
        }
    }

    ExportJob &job_;
    std::set<FileIdentity> sources_;
    std::map<FileKind, std::set<std::string>> taken_; // lower-cased names in each kind's folder
    std::vector<Entry> singles_;
    std::map<std::int32_t, std::vector<Entry>> sequences_; // frames, by the order met
};

} // namespace

void planDestinations(ExportJob &job) { Planner(job).plan(); }

} // namespace exporter
