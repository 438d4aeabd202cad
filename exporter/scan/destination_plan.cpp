#include "exporter/scan/destination_plan.h"

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "exporter/core/export_job.h"
#include "exporter/core/path_rules.h"
#include "platform/platform.h"

namespace exporter {

namespace {

using platform::FileIdentity;

struct Entry {
    FileKind kind;
    FileNode *node;
    std::optional<FileIdentity> source; // known once sources() ran
};

class Planner {
public:
    Planner(ExportPlan &plan, const JobPaths &paths) : plan_(plan), paths_(paths) {}

    void settle() {
        listEntries(FileKind::Object, plan_.objectSet);
        listEntries(FileKind::Image, plan_.imageSet);
        for (const Entry *entry : singles_) {
            if (!isHarmless(*entry, entry->node->destPath)) {
                move(*entry);
            }
        }
        for (const auto &[order, frames] : sequences_) {
            placeSequences(order, frames);
        }
        placeScene();
        markOwnDestinations();
        for (const auto &[folder, listing] : folders_) {
            if (listing.names) {
                plan_.listings.emplace(toBackslashes(folder), *listing.names);
            }
        }
    }

private:
    void listEntries(FileKind kind, const FileSet &set) {
        forEachInOrder(set.get(), [&](FileNode &node) {
            // A null object is never read nor written; its name stays its own all the same.
            if (node.isNullObject) {
                taken_[kind].insert(node.key);
                return;
            }
            const Entry &entry = entries_.emplace_back(Entry{kind, &node, std::nullopt});
            if (node.sequenceOrder != NOT_A_FRAME) {
                const ImageSequence &sequence =
                    plan_.imageSequences.at(static_cast<std::size_t>(node.sequenceOrder));
                sequences_[sequence.placedWith].push_back(&entry);
            } else {
                taken_[kind].insert(node.key);
                singles_.push_back(&entry);
            }
        });
    }

    // The identity of the file at path, looked up only when its folder may hold that name: an
    // export into a new folder looks up nothing.
    std::optional<FileIdentity> presentAt(const std::string &path) {
        const std::size_t cut = path.find_last_of("\\/");
        if (cut != std::string::npos) {
            const std::string folder = path.substr(0, cut);
            auto listed = folders_.find(folder);
            if (listed == folders_.end()) {
                listed = folders_.emplace(folder, list(folder)).first;
            }
            const std::optional<std::set<std::string>> &lowered = listed->second.lowered;
            const std::string name = path.substr(cut + 1);
            if (lowered && isAscii(name) && !lowered->contains(toLowerAscii(name))) {
                return std::nullopt;
            }
        }
        return platform::fileIdentity(path);
    }

    // A file system that ignores case folds names beyond ASCII in ways the plan does not:
    // such names are always looked up.
    static bool isAscii(std::string_view name) {
        return std::none_of(name.begin(), name.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    }

    // A folder's names as they are, and in lower case, so that a file system that ignores case
    // cannot hide a name from the plan.
    struct Listing {
        std::optional<std::set<std::string>> names;   // nothing when it cannot be listed
        std::optional<std::set<std::string>> lowered; // nothing (look every name up) when it
                                                      // cannot be listed or holds a name beyond
                                                      // ASCII
    };

    static Listing list(const std::string &folder) {
        Listing listing{platform::folderEntryNames(folder), std::nullopt};
        const auto &names = listing.names;
        if (names && std::all_of(names->begin(), names->end(), isAscii)) {
            listing.lowered.emplace();
            for (const std::string &name : *names) {
                listing.lowered->insert(toLowerAscii(name));
            }
        }
        return listing;
    }

    // Every file the export reads, looked up once a destination holds a file at all.
    const std::set<FileIdentity> &sources() {
        if (!sourcesKnown_) {
            sourcesKnown_ = true;
            for (Entry &entry : entries_) {
                entry.source = platform::fileIdentity(entry.node->sourcePath);
                if (entry.source) {
                    sources_.insert(*entry.source);
                }
            }
            if (const auto scene = platform::fileIdentity(textOr(paths_.sceneSourcePath))) {
                sources_.insert(*scene);
            }
        }
        return sources_;
    }

    // Writing the file that is at the destination (if any) loses nothing the export reads: it
    // is no source, or it is the entry's own source itself, which is left where it is. A
    // symlink to the own source is not the file itself: the entry goes elsewhere.
    bool isHarmless(const Entry &entry, const std::string &destPath) {
        const auto present = presentAt(destPath);
        return !present || !sources().contains(*present) || isOwnSource(entry, destPath, present);
    }

    // The file present at destPath is the entry's own source itself, not a link to it.
    bool isOwnSource(const Entry &entry, const std::string &destPath,
                     const std::optional<FileIdentity> &present) {
        if (!present) {
            return false;
        }
        sources(); // the entries' sources are known from the first file present on
        return present == entry.source && !platform::isSymbolicLink(destPath);
    }

    // A name that no other entry holds and whose file is harmless to the entry.
    bool isFree(const Entry &entry, const std::string &name) {
        return !takenIn(entry.kind).contains(toLowerAscii(name)) &&
               isHarmless(entry, destinationPath(entry.kind, PathForm::Absolute, name, paths_));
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

    // The first prefix, from none on, under which every frame of the sequences placed with
    // the one met first (placedWith) has a free name; each of them is relocated to its own
    // name under that prefix.
    void placeSequences(std::int32_t placedWith, const std::vector<const Entry *> &frames) {
        for (std::int32_t counter = 0;; ++counter) {
            const bool allFree = std::all_of(frames.begin(), frames.end(), [&](const Entry *frame) {
                return isFree(*frame, destinationName(frame->node->fileName, counter));
            });
            if (!allFree) {
                continue;
            }
            for (const Entry *frame : frames) {
                assign(*frame, destinationName(frame->node->fileName, counter));
            }
            for (ImageSequence &sequence : plan_.imageSequences) {
                if (sequence.placedWith == placedWith) {
                    sequence.relativePath =
                        destinationPath(FileKind::Image, PathForm::Relative,
                                        destinationName(sequence.name, counter), paths_);
                }
            }
            return;
        }
    }

    void assign(const Entry &entry, const std::string &name) {
        FileNode &node = *entry.node;
        node.relativePath = destinationPath(entry.kind, PathForm::Relative, name, paths_);
        node.destPath = destinationPath(entry.kind, PathForm::Absolute, name, paths_);
        if (node.renamed == RenameReason::None && toLowerAscii(name) != node.key) {
            node.renamed = RenameReason::DestinationPlan;
        }
        taken_[entry.kind].insert(toLowerAscii(name));
    }

    void placeScene() {
        const auto present = presentAt(plan_.scenePath);
        if (!present || !sources().contains(*present)) {
            return;
        }
        const std::string sceneName = plan_.sceneName;
        for (std::int32_t counter = 1;; ++counter) {
            const std::string name = destinationName(sceneName, counter);
            const std::string path = textOr(paths_.scenesDestDir) + "/" + name;
            const auto there = presentAt(path);
            if (!there || !sources().contains(*there)) {
                plan_.sceneName = name;
                plan_.scenePath = path;
                return;
            }
        }
    }

    // An entry whose destination is its own source is left where it is: the export writes
    // nothing there.
    void markOwnDestinations() {
        for (const Entry &entry : entries_) {
            FileNode &node = *entry.node;
            node.isOwnDestination = isOwnSource(entry, node.destPath, presentAt(node.destPath));
        }
    }

    ExportPlan &plan_;
    const JobPaths &paths_;
    std::deque<Entry> entries_; // stays put as it grows: the lists below point into it
    bool sourcesKnown_ = false;
    std::set<FileIdentity> sources_;
    std::map<std::string, Listing> folders_;
    std::map<FileKind, std::set<std::string>> taken_; // lower-cased names in each kind's folder
    std::vector<const Entry *> singles_;
    // The frames of the sequences placed together, by the first-met sequence of each group.
    std::map<std::int32_t, std::vector<const Entry *>> sequences_;
};

} // namespace

void planDestinations(ExportPlan &plan, const JobPaths &paths) { Planner(plan, paths).settle(); }

} // namespace exporter
