#include "exporter/scan/destination_plan.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/core/export_job.h"
#include "exporter/core/path_rules.h"
#include "platform/platform.h"
#include "platform/side_by_side.h"

namespace exporter {

namespace {

using platform::FileIdentity;
using platform::NamedFile;

// The names looked at together: a long sequence's frames are looked at side by side a run of
// LOOKS_PER_TASK at a time, at most LOOK_AHEAD names ahead of what the plan has settled, so
// that a small export looks at its names one after another.
constexpr std::size_t LOOK_AHEAD = 4096;
constexpr std::size_t LOOKS_PER_TASK = 256;

// One per file of a long sequence: the pointer first, so that the record takes 16 bytes.
struct Entry {
    FileNode *node;
    FileKind kind;
    // The entry was looked for at some name. Each look tells the node what it found there; the
    // entry is given a name only right after a look found it free, so once settled the node
    // holds what is at its destination.
    mutable bool looked = false;
};

class Planner {
public:
    Planner(ExportPlan &plan, const JobPaths &paths, const RewriteKeepsBytes &keepsBytes)
        : plan_(plan), paths_(paths), keepsBytes_(keepsBytes) {}

    void settle() {
        listEntries(FileKind::Object, plan_.objectSet);
        listEntries(FileKind::Image, plan_.imageSet);
        visitLooked(
            singles_,
            [this](const Entry &entry) { return destPathOf(*entry.node, entry.kind, paths_); },
            [this](const Entry &entry, const std::optional<NamedFile> &present) {
                if (!isHarmless(entry, present)) {
                    move(entry);
                }
                return true;
            });
        for (const auto &[order, frames] : sequences_) {
            placeSequences(order, frames);
        }
        placeObjectsLeftInPlace();
        placeScene();
        markDestinations();
        for (auto &[folder, listing] : folders_) {
            if (listing.temporaryNames) {
                plan_.listings.emplace(toBackslashes(folder), std::move(*listing.temporaryNames));
            }
        }
    }

private:
    void listEntries(FileKind kind, const FileSet &set) {
        forEachInOrder(set.get(), [&](FileNode &node) {
            // A null object is never read nor written; its name stays its own all the same.
            if (node.isNullObject) {
                node.holdsKey = true;
                return;
            }
            const Entry &entry = entries_.emplace_back(Entry{&node, kind, false});
            // A frame holds no name until its sequence is placed.
            node.holdsKey = node.sequenceOrder == NOT_A_FRAME;
            if (node.sequenceOrder != NOT_A_FRAME) {
                const ImageSequence &sequence =
                    plan_.imageSequences.at(static_cast<std::size_t>(node.sequenceOrder));
                sequences_[sequence.placedWith].push_back(&entry);
            } else {
                singles_.push_back(&entry);
            }
        });
    }

    struct Listing;

    // What is at path, looked up only when its folder may hold that name: an export into a new
    // folder looks up nothing.
    std::optional<NamedFile> presentAt(const std::string &path) {
        return mayHold(listingOf(path), path) ? platform::namedFile(path) : std::nullopt;
    }

    // The listing of path's folder, made the first time it is asked for and kept (a cache of
    // folder listings, by folder); none for a path without a folder.
    const Listing *listingOf(const std::string &path) {
        const std::string folder(platform::parentFolderOf(path));
        if (folder.empty()) {
            return nullptr;
        }
        auto listed = folders_.find(folder);
        if (listed == folders_.end()) {
            listed = folders_.emplace(folder, list(folder)).first;
        }
        return &listed->second;
    }

    // False when the listing of path's folder shows that no file has its name.
    static bool mayHold(const Listing *listing, std::string_view path) {
        if (listing == nullptr || !listing->lowered) {
            return true;
        }
        const std::string_view name = platform::fileNameOf(path);
        return !isAscii(name) || std::binary_search(listing->lowered->begin(),
                                                    listing->lowered->end(), loweredHash(name));
    }

    // A file system that ignores case folds names beyond ASCII in ways the plan does not:
    // such names are always looked up.
    static bool isAscii(std::string_view name) {
        return std::none_of(name.begin(), name.end(),
                            [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    }

    static std::size_t loweredHash(std::string_view name) {
        return std::hash<std::string>{}(toLowerAscii(std::string(name)));
    }

    // A folder's names in lower case, so that a file system that ignores case cannot hide a
    // name from the plan, and the temporary files earlier writers may have left there. The
    // names are kept as hashes: a folder may hold a hundred thousand frames, and a name whose
    // hash another one shares by chance is only looked up.
    struct Listing {
        // Nothing when the folder cannot be listed.
        std::optional<std::vector<std::string>> temporaryNames;
        // Sorted; nothing (look every name up) when the folder cannot be listed or holds a name
        // beyond ASCII.
        std::optional<std::vector<std::size_t>> lowered;
    };

    static Listing list(const std::string &folder) {
        std::vector<std::string> temporaryNames;
        std::vector<std::size_t> lowered;
        bool ascii = true;
        const bool listed = platform::visitFolderEntries(folder, [&](std::string_view name) {
            if (platform::isTemporaryName(name)) {
                temporaryNames.emplace_back(name);
            }
            ascii = ascii && isAscii(name);
            if (ascii) {
                lowered.push_back(loweredHash(name));
            }
        });
        Listing listing;
        if (!listed) {
            return listing;
        }
        std::sort(temporaryNames.begin(), temporaryNames.end());
        listing.temporaryNames = std::move(temporaryNames);
        if (ascii) {
            std::sort(lowered.begin(), lowered.end());
            listing.lowered = std::move(lowered);
        }
        return listing;
    }

    // Every file the export reads, known once a destination holds a file at all: the files the
    // scan opened, and those it could not read, which are looked up here.
    const std::vector<FileIdentity> &sources() {
        if (!sourcesKnown_) {
            sourcesKnown_ = true;
            // One identity per entry and the scene's: grown step by step, a long sequence's
            // list would for a moment take three times its room.
            sources_.reserve(entries_.size() + 1);
            for (const Entry &entry : entries_) {
                const FileNode &node = *entry.node;
                if (!node.sourceState) {
                    unreadSources_.emplace(&node, platform::fileIdentity(node.sourcePath));
                }
                if (const auto source = sourceOf(entry)) {
                    sources_.push_back(*source);
                }
            }
            if (const auto scene = platform::fileIdentity(textOr(paths_.sceneSourcePath))) {
                sources_.push_back(*scene);
            }
            std::sort(sources_.begin(), sources_.end());
        }
        return sources_;
    }

    // The file the entry reads, once sources() ran.
    std::optional<FileIdentity> sourceOf(const Entry &entry) const {
        if (entry.node->sourceState) {
            return entry.node->sourceState->identity;
        }
        const auto unread = unreadSources_.find(entry.node);
        return unread == unreadSources_.end() ? std::nullopt : unread->second;
    }

    bool isSource(const std::optional<NamedFile> &present) {
        return present && present->reached &&
               std::binary_search(sources().begin(), sources().end(), *present->reached);
    }

    // Writing the file that is at the destination (if any) loses nothing the export reads: it
    // is no source, or it is the entry's own source itself, which is left where it is.
    bool isHarmless(const Entry &entry, const std::optional<NamedFile> &present) {
        tell(entry, present);
        return !isSource(present) || entry.node->isOwnDestination;
    }

    // What the writer is told of the destination: a regular file of some size, or none; and
    // whether it is the entry's own source, left where it is.
    void tell(const Entry &entry, const std::optional<NamedFile> &present) {
        FileNode &node = *entry.node;
        node.isOwnDestination = isOwnSource(entry, present);
        node.destinationSeen.known = true;
        node.destinationSeen.regular = present && present->regular;
        node.destinationSeen.regularSize = node.destinationSeen.regular ? present->size : 0;
        node.destinationSeen.state =
            node.destinationSeen.regular ? present->own : platform::NameState{};
        entry.looked = true;
    }

    // The file present at the destination is the entry's own source itself. A symlink to the
    // own source is not the file itself: the entry goes elsewhere.
    bool isOwnSource(const Entry &entry, const std::optional<NamedFile> &present) {
        if (!present || !present->regular) {
            return false;
        }
        sources(); // the entries' sources are known from the first file present on
        return present->reached == sourceOf(entry);
    }

    // A name that no other entry holds and whose file is harmless to the entry.
    bool isFree(const Entry &entry, const std::string &name) {
        return !isTaken(entry.kind, toLowerAscii(name)) &&
               isHarmless(entry,
                          presentAt(destinationPath(entry.kind, PathForm::Absolute, name, paths_)));
    }

    // A name (lower-cased) some entry of the kind holds in its folder: an entry's own key, or a
    // numbered name given to an entry.
    bool isTaken(FileKind kind, const std::string &lowered) const {
        const FileSet &set = kind == FileKind::Object ? plan_.objectSet : plan_.imageSet;
        const FileNode *owner = findByKey(set, lowered);
        if (owner != nullptr && owner->holdsKey) {
            return true;
        }
        const auto numbered = numberedNames_.find(kind);
        return numbered != numberedNames_.end() && numbered->second.contains(lowered);
    }

    // To the next free numbered name, as a clash of names would.
    void move(const Entry &entry) {
        entry.node->holdsKey = false;
        for (std::int32_t counter = 1;; ++counter) {
            const std::string name = destinationName(entry.node->fileName, counter);
            if (isFree(entry, name)) {
                assign(entry, counter);
                return;
            }
        }
    }

    // The images are settled: an object left where it is must be exactly what its rewrite
    // writes, or the scene would load the object unrelocated.
    void placeObjectsLeftInPlace() {
        for (const Entry *entry : singles_) {
            if (entry->kind == FileKind::Object && entry->node->isOwnDestination &&
                !(keepsBytes_ && keepsBytes_(*entry->node))) {
                moveOffItsSource(*entry);
            }
        }
    }

    // To the next free numbered name that holds no source, its own source included.
    void moveOffItsSource(const Entry &entry) {
        entry.node->holdsKey = false;
        for (std::int32_t counter = 1;; ++counter) {
            const std::string name = destinationName(entry.node->fileName, counter);
            if (isTaken(entry.kind, toLowerAscii(name))) {
                continue;
            }
            const std::optional<NamedFile> present =
                presentAt(destinationPath(entry.kind, PathForm::Absolute, name, paths_));
            tell(entry, present);
            if (!isSource(present)) {
                assign(entry, counter);
                return;
            }
        }
    }

    // The first prefix, from none on, under which every frame of the sequences placed with
    // the one met first (placedWith) has a free name; each of them is relocated to its own
    // name under that prefix.
    void placeSequences(std::int32_t placedWith, const std::vector<const Entry *> &frames) {
        for (std::int32_t counter = 0;; ++counter) {
            if (!allFree(frames, counter)) {
                continue;
            }
            for (const Entry *frame : frames) {
                assign(*frame, counter);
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

    // Every frame's name under counter is free for it. A frame met taken ends the search, as
    // it would one name after another.
    bool allFree(const std::vector<const Entry *> &frames, std::int32_t counter) {
        const auto nameOf = [counter](const Entry &frame) {
            return destinationName(frame.node->fileName, counter);
        };
        return visitLooked(
            frames,
            [this, &nameOf](const Entry &frame) {
                return destinationPath(frame.kind, PathForm::Absolute, nameOf(frame), paths_);
            },
            [this, &nameOf](const Entry &frame, const std::optional<NamedFile> &present) {
                return !isTaken(frame.kind, toLowerAscii(nameOf(frame))) &&
                       isHarmless(frame, present);
            });
    }

    using Looks = std::vector<std::optional<NamedFile>>;

    // Visits the entries in order, each with what stands at the path pathOf gives it; stops at
    // the first visit that returns false, and tells whether none did. The looks run side by
    // side a run of LOOKS_PER_TASK at a time, up to LOOK_AHEAD names ahead of the visits, so
    // that the visits of one run overlap the looks of the next.
    template <typename PathOf, typename Visit>
    bool visitLooked(const std::vector<const Entry *> &entries, const PathOf &pathOf,
                     const Visit &visit) {
        const std::size_t runs = (entries.size() + LOOKS_PER_TASK - 1) / LOOKS_PER_TASK;
        platform::SideBySide<Looks> looks(platform::helpersFor(runs));
        std::size_t given = 0;
        for (std::size_t run = 0; run < runs; ++run) {
            for (; given < runs && given < run + LOOK_AHEAD / LOOKS_PER_TASK; ++given) {
                looks.add(lookTask(entries, given, pathOf));
            }
            const Looks present = looks.result(run);
            const std::size_t first = run * LOOKS_PER_TASK;
            for (std::size_t i = 0; i < present.size(); ++i) {
                if (!visit(*entries[first + i], present[i])) {
                    return false;
                }
            }
        }
        return true;
    }

    // The looks at a run of entries' paths, made on any thread: the paths and their folders'
    // listings are taken here, on the caller's, which alone lists folders.
    template <typename PathOf> std::function<Looks()>
    lookTask(const std::vector<const Entry *> &entries, std::size_t run, const PathOf &pathOf) {
        const std::size_t first = run * LOOKS_PER_TASK;
        const std::size_t end = std::min(entries.size(), first + LOOKS_PER_TASK);
        std::vector<std::string> paths;
        std::vector<const Listing *> listings;
        paths.reserve(end - first);
        listings.reserve(end - first);
        for (std::size_t i = first; i < end; ++i) {
            paths.push_back(pathOf(*entries[i]));
            const bool folderAsBefore =
                i > first && platform::parentFolderOf(paths.back()) ==
                                 platform::parentFolderOf(paths[paths.size() - 2]);
            listings.push_back(folderAsBefore ? listings.back() : listingOf(paths.back()));
        }
        return [paths = std::move(paths), listings = std::move(listings)] {
            Looks present;
            present.reserve(paths.size());
            for (std::size_t i = 0; i < paths.size(); ++i) {
                present.push_back(mayHold(listings[i], paths[i]) ? platform::namedFile(paths[i])
                                                                 : std::nullopt);
            }
            return present;
        };
    }

    // The entry goes to its name's numbered form counter (0: its own name).
    void assign(const Entry &entry, std::int32_t counter) {
        FileNode &node = *entry.node;
        node.exportNumber = counter;
        std::string lowered = toLowerAscii(destinationName(node.fileName, counter));
        const bool ownKey = compareWithKey(lowered, node) == 0;
        if (node.renamed == RenameReason::None && !ownKey) {
            node.renamed = RenameReason::DestinationPlan;
        }
        if (ownKey) {
            node.holdsKey = true;
        } else {
            numberedNames_[entry.kind].insert(std::move(lowered));
        }
    }

    void placeScene() {
        if (!isSource(presentAt(plan_.scenePath))) {
            return;
        }
        const std::string sceneName = plan_.sceneName;
        for (std::int32_t counter = 1;; ++counter) {
            const std::string name = destinationName(sceneName, counter);
            const std::string path = textOr(paths_.scenesDestDir) + "/" + name;
            if (!isSource(presentAt(path))) {
                plan_.sceneName = name;
                plan_.scenePath = path;
                return;
            }
        }
    }

    // Every entry is told what stands at its destination, the few never looked for too.
    void markDestinations() {
        for (const Entry &entry : entries_) {
            if (!entry.looked) {
                tell(entry, presentAt(destPathOf(*entry.node, entry.kind, paths_)));
            }
        }
    }

    ExportPlan &plan_;
    const JobPaths &paths_;
    const RewriteKeepsBytes &keepsBytes_;
    std::deque<Entry> entries_; // stays put as it grows: the lists below point into it
    bool sourcesKnown_ = false;
    std::vector<FileIdentity> sources_; // sorted
    std::map<std::string, Listing> folders_;
    // The lower-cased names given to entries other than their own keys, which the entries
    // themselves mark (holdsKey): most entries keep their names.
    std::map<FileKind, std::set<std::string>> numberedNames_;
    // The sources the scan could not read, looked up once a destination holds a file at all.
    std::map<const FileNode *, std::optional<FileIdentity>> unreadSources_;
    std::vector<const Entry *> singles_;
    // The frames of the sequences placed together, by the first-met sequence of each group.
    std::map<std::int32_t, std::vector<const Entry *>> sequences_;
};

} // namespace

void planDestinations(ExportPlan &plan, const JobPaths &paths,
                      const RewriteKeepsBytes &keepsBytes) {
    Planner(plan, paths, keepsBytes).settle();
}

} // namespace exporter
