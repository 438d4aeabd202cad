// What zrhost export tells the user at the end of a run, about that run alone. Before the run,
// the exporter's own plan (computed as list computes it) names every file the run may write;
// their states are taken before and after it: a destination whose state changed was written by
// this run, one whose state did not was left as it was (an earlier export's file, or a file
// that is its own source). Errors are counted in the err_info.log this run wrote; when it wrote
// none, the count is unknown.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "exporter/core/export_job.h"
#include "platform/platform.h"

namespace zrhost {

// What stood at a name before the run, in few bytes: whether a file was there, whether it was a
// regular one, and a digest of its whole state, which the state after the run matches only
// when nothing changed (another state gives the same digest by a chance too small to meet).
struct StateBefore {
    std::uint64_t digest = 0;
    bool existed = false;
    bool regular = false;

    static StateBefore of(const std::optional<platform::NameState> &state);
    // The state after the run is that one.
    bool isNow(const platform::NameState &after) const;
};

// What the run did to a planned file: wrote it, left a regular file as it was, or neither
// (nothing is there, or what was there is no regular file).
enum class FileOutcome : std::uint8_t { Neither, Written, Unchanged };

struct ExportSummary {
    int objectsWritten = 0;
    int imagesWritten = 0; // every frame of a sequence counts
    int unchanged = 0;     // planned files this run left as they were (a folder is none)
    int nullObjects = 0;
    int missing = 0;
    std::optional<int> errors; // none when this run wrote no err_info.log
    double seconds = 0.0;
    std::optional<std::string> scenePath;   // native; the scene file this run wrote
    std::optional<std::string> errInfoPath; // native; when it lists errors
    // The outcome of each planned file that is neither a null object nor missing, in plan
    // order (objects, then images): a byte each.
    std::vector<FileOutcome> fileOutcomes;
};

// What the plan saw when it looked at each entry's final destination, kept by kind and by the
// entry's place in its set: the states before the run, without a second look.
class DestinationLooks {
public:
    // Told of every look: an entry's last is at its final destination.
    void record(const exporter::FileNode &node, exporter::FileKind kind,
                const std::optional<platform::NamedFile> &present);
    // What the last look at the entry's destination saw, or null when it was never looked at.
    const StateBefore *find(const exporter::FileNode &node, exporter::FileKind kind) const;

private:
    struct Kept {
        StateBefore look;
        bool looked = false;
    };
    // By kind (objects, images), each by the entry's place in its set.
    std::array<std::deque<Kept>, 2> kept_;
};

// The planned destinations and their states before the run.
class ExportWatch {
public:
    // The states the plan saw, where looks has them; the rest are looked at here.
    ExportWatch(const exporter::ExportJob &plan, const DestinationLooks &looks);
    ExportSummary summarize(double seconds) const;
    // The planned objects and images this run has written so far; without allocating.
    int writtenSoFar() const;
    // The export folder holds a log this run has not (yet) rewritten; without allocating.
    bool holdsEarlierLogs() const;

private:
    // A file by its folder, one of folders_, and its name there, and its state before the
    // run: the files of a long sequence share one folder, and a short name takes no room of
    // its own.
    struct Watched {
        std::string name;
        StateBefore before;
        std::uint32_t folder = 0;
        exporter::FileKind kind = exporter::FileKind::Image;
    };
    Watched watch(const std::string &hostPath, exporter::FileKind kind,
                  const StateBefore *seen = nullptr);
    std::string pathOf(const Watched &file) const;
    // Its state now, from a path made without allocating.
    std::optional<platform::NameState> stateOf(const Watched &file) const;
    bool changed(const Watched &file) const;
    FileOutcome outcomeOf(const Watched &file) const;
    std::vector<FileOutcome> outcomes() const;

    std::vector<std::string> folders_; // native, each ending in '/'
    std::vector<Watched> files_;
    int nullObjects_ = 0;
    int missing_ = 0;
    Watched scene_;
    Watched errInfoLog_;
    Watched modHistLog_;
};

void printSummary(const ExportSummary &summary, const std::string &exportFolder, std::ostream &out);

// Why the folder cannot take an export, in the system's words, or nothing when it can: it is
// a writable folder, or does not exist and its nearest existing parent is a writable folder.
std::optional<std::string> unwritableFolderReason(const std::string &nativePath);

} // namespace zrhost
