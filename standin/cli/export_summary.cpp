/*
 * Finds out what an export wrote by comparing the state of each planned file before and after the
 * run. DestinationLooks keeps what was seen while the plan was made, and ExportWatch, built from
 * both before the run, looks for itself where no such state exists. After the run summarize looks
 * again, sorts the files into outcomes and counts them for printSummary. unwritableFolderReason
 * stands apart from this and only examines a folder.
 */
#include "standin/cli/export_summary.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "exporter/core/file_set.h"
#include "exporter/core/log_labels.h"
#include "platform/platform.h"
#include "platform/side_by_side.h"

namespace zrhost {

namespace {

namespace fs = std::filesystem;

// The logs are CR LF text.
bool readLine(std::istream &in, std::string &line) {
    if (!std::getline(in, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

// err_info.log: each error is a heading line "   N >> HEADING" and two detail lines
// "   N >>\tDETAIL".
int countErrors(const std::string &errInfoLog) {
    std::ifstream in(errInfoLog);
    int errors = 0;
    std::string line;
    while (readLine(in, line)) {
        // In "   3 >> HEADING" the marker starts at the blank at index 4, and the first character
        // that is neither blank nor digit is at 5, so the line counts. A detail line has a tab
        // after its arrows; should its text hold the marker further on, the positions no longer
        // fit and it is not counted.
        const std::size_t marker = line.find(std::string(exporter::ERROR_MARKER) + " ");
        if (marker != std::string::npos && line.find_first_not_of(" 0123456789") == marker + 1) {
            ++errors;
        }
    }
    return errors;
}

std::string plural(int count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// One step of a 64-bit mix, so that a change anywhere in the state changes the whole digest.
std::uint64_t mixed(std::uint64_t digest, std::uint64_t word) {
    // The added constant matters for zeros: without it, a zero word mixed into a zero digest would
    // leave zero.
    std::uint64_t z = digest ^ (word + 0x9e3779b97f4a7c15U);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9U;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebU;
    return z ^ (z >> 31);
}

// Device and inode take part so that another file put in place of the first differs even with
// equal size and times. A field left out of this list can change without being noticed.
std::uint64_t digestOf(const platform::NameState &state) {
    std::uint64_t digest = 0;
    for (const std::uint64_t word :
         {state.identity.device, state.identity.inode, state.size,
          static_cast<std::uint64_t>(state.modifiedNs), static_cast<std::uint64_t>(state.changedNs),
          std::uint64_t{state.regular}}) {
        digest = mixed(digest, word);
    }
    return digest;
}

} // namespace

StateBefore StateBefore::of(const std::optional<platform::NameState> &state) {
    return state ? StateBefore{digestOf(*state), true, state->regular} : StateBefore{};
}

// A name where nothing stood has the digest 0 by default, so existed is tested as well: a file
// that appears during the run never matches it.
bool StateBefore::isNow(const platform::NameState &after) const {
    return existed && digest == digestOf(after);
}

void DestinationLooks::record(const exporter::FileNode &node, exporter::FileKind kind,
                              const std::optional<platform::NamedFile> &present) {
    // The kind's number is the index here, so it has to stay below the array's size of 2.
    std::deque<Kept> &kept = kept_[static_cast<std::size_t>(kind)];
    const auto place = static_cast<std::size_t>(node.metOrder);
    if (place >= kept.size()) {
        // Entries may be recorded in any order. A first look at place 5 makes six slots, and the
        // five before it stay marked as not looked at until their own turn.
        kept.resize(place + 1);
    }
    kept[place] = {StateBefore::of(present ? std::optional(present->own) : std::nullopt), true};
}

// The pointer leads into kept_, so it is good only while this object lives; watch copies the state
// out at once.
const StateBefore *DestinationLooks::find(const exporter::FileNode &node,
                                          exporter::FileKind kind) const {
    const std::deque<Kept> &kept = kept_[static_cast<std::size_t>(kind)];
    const auto place = static_cast<std::size_t>(node.metOrder);
    return place < kept.size() && kept[place].looked ? &kept[place].look : nullptr;
}

std::string ExportWatch::pathOf(const Watched &file) const {
    return folders_[file.folder] + file.name;
}

std::optional<platform::NameState> ExportWatch::stateOf(const Watched &file) const {
    const std::string &folder = folders_[file.folder];
    std::array<char, PATH_MAX> path{};
    // A path exactly as long as the buffer is refused too, since the zero-filled array must keep
    // one byte for the terminator. A path that is too long counts as a name with nothing there.
    if (folder.size() + file.name.size() >= path.size()) {
        return std::nullopt;
    }
    std::copy(folder.begin(), folder.end(), path.begin());
    std::copy(file.name.begin(), file.name.end(), path.begin() + folder.size());
    return platform::nameStateAt(path.data());
}

// A file that has gone gives no state and is not counted as changed, while a new one is.
bool ExportWatch::changed(const Watched &file) const {
    const auto after = stateOf(file);
    return after && !file.before.isNow(*after);
}

ExportWatch::Watched ExportWatch::watch(const std::string &hostPath, exporter::FileKind kind,
                                        const StateBefore *seen) {
    const std::string path = platform::toNativePath(hostPath);
    // For "/out/img/a.png" the cut is 9, giving the folder "/out/img/" and the name "a.png".
    // Without a slash npos + 1 wraps to 0, and the whole path becomes the name.
    const std::size_t cut = path.find_last_of('/') + 1;
    // Files come folder after folder: the last folder serves most of them.
    if (folders_.empty() || path.compare(0, cut, folders_.back()) != 0) {
        // A folder met again after another is stored a second time, which costs room but leaves
        // the indexes right, as folders are only ever added.
        folders_.push_back(path.substr(0, cut));
    }
    Watched watched;
    watched.folder = static_cast<std::uint32_t>(folders_.size() - 1);
    watched.kind = kind;
    watched.name = path.substr(cut);
    // stateOf builds the path from the folder and name, so both must be set before this line.
    watched.before = seen != nullptr ? *seen : StateBefore::of(stateOf(watched));
    return watched;
}

ExportWatch::ExportWatch(const exporter::ExportJob &plan, const DestinationLooks &looks) {
    // Held for the whole run: no more room than the files take.
    files_.reserve(static_cast<std::size_t>(plan.plan.objectCount + plan.plan.imageCount));
    for (const auto kind : {exporter::FileKind::Object, exporter::FileKind::Image}) {
        const exporter::FileSet &set =
            kind == exporter::FileKind::Object ? plan.plan.objectSet : plan.plan.imageSet;
        exporter::forEachInOrder(set.get(), [&](const exporter::FileNode &node) {
            if (node.isNullObject) {
                ++nullObjects_;
            } else if (node.status == exporter::FileStatus::NotFound) {
                ++missing_;
            } else {
                // Only these files enter files_, and fileOutcomes later follows the same order, so
                // a reader of the outcomes must skip null objects and missing files in the same
                // way.
                files_.push_back(watch(exporter::destPathOf(node, kind, plan.paths), kind,
                                       looks.find(node, kind)));
            }
        });
    }
    // The scene and the logs have no entry in looks, so their states are taken here. The kind
    // given is a filler, because only files_ is counted by kind.
    scene_ = watch(plan.plan.scenePath, exporter::FileKind::Object);
    errInfoLog_ = watch(exporter::textOr(plan.paths.logsDestDir) + "/err_info.log",
                        exporter::FileKind::Object);
    modHistLog_ = watch(exporter::textOr(plan.paths.logsDestDir) + "/mod_hist.log",
                        exporter::FileKind::Object);
}

// Each call looks at every planned file again, one after another, so its cost grows with the plan.
int ExportWatch::writtenSoFar() const {
    return static_cast<int>(std::count_if(files_.begin(), files_.end(),
                                          [this](const Watched &file) { return changed(file); }));
}

bool ExportWatch::holdsEarlierLogs() const {
    const auto earlier = [this](const Watched &log) { return log.before.existed && !changed(log); };
    return earlier(errInfoLog_) || earlier(modHistLog_);
}

// What became of each watched file, looked at side by side: many files are.
std::vector<FileOutcome> ExportWatch::outcomes() const {
    constexpr std::size_t FILES_PER_TASK = 256;
    // summarize matches results to files_ by index, so they must come back in that order.
    return platform::eachSideBySide<FILES_PER_TASK>(
        files_.size(), [this](std::size_t i) { return outcomeOf(files_[i]); });
}

FileOutcome ExportWatch::outcomeOf(const Watched &file) const {
    // One look serves both tests, so the answer cannot mix two moments.
    const auto after = stateOf(file);
    if (after && !file.before.isNow(*after)) {
        return FileOutcome::Written;
    }
    return after && file.before.regular ? FileOutcome::Unchanged : FileOutcome::Neither;
}

ExportSummary ExportWatch::summarize(double seconds) const {
    ExportSummary summary;
    summary.seconds = seconds;
    summary.nullObjects = nullObjects_;
    summary.missing = missing_;
    summary.fileOutcomes = outcomes();
    for (std::size_t i = 0; i < files_.size(); ++i) {
        if (summary.fileOutcomes[i] == FileOutcome::Written) {
            // The conditional yields the counter itself, which is then raised. A file with the
            // outcome Neither enters no count.
            ++(files_[i].kind == exporter::FileKind::Object ? summary.objectsWritten
                                                            : summary.imagesWritten);
        } else if (summary.fileOutcomes[i] == FileOutcome::Unchanged) {
            ++summary.unchanged;
        }
    }
    if (changed(scene_)) {
        summary.scenePath = fs::path(pathOf(scene_)).lexically_normal().string();
    }
    // An unchanged log belongs to an earlier run, so errors stays empty and printSummary calls the
    // count unknown instead of zero.
    if (changed(errInfoLog_)) {
        summary.errors = countErrors(pathOf(errInfoLog_));
        if (*summary.errors > 0) {
            summary.errInfoPath = fs::path(pathOf(errInfoLog_)).lexically_normal().string();
        }
    }
    return summary;
}

void printSummary(const ExportSummary &summary, const std::string &exportFolder,
                  std::ostream &out) {
    char elapsed[32];
    // Formatting apart from the stream leaves its precision settings alone; 3.14159 becomes "3.14
    // s".
    std::snprintf(elapsed, sizeof elapsed, "%.2f s", summary.seconds);
    const std::string errors = summary.errors
                                   ? plural(*summary.errors, "error", "errors")
                                   : std::string("errors unknown (no err_info.log was written)");
    out << "Export to " << exportFolder << ": "
        << plural(summary.objectsWritten, "object", "objects") << " and "
        << plural(summary.imagesWritten, "image or frame", "images and frames") << " written, "
        << summary.unchanged << " unchanged, "
        << plural(summary.nullObjects, "null object", "null objects") << ", " << summary.missing
        << " missing, " << errors << ", " << elapsed << '\n';
    if (summary.scenePath) {
        out << "Exported scene: " << *summary.scenePath << '\n';
    }
    if (summary.errInfoPath) {
        out << "Errors listed in: " << *summary.errInfoPath << '\n';
    }
}

std::optional<std::string> unwritableFolderReason(const std::string &nativePath) {
    std::error_code error;
    // An absolute path lets the climb below reach the root even when a relative one was given.
    fs::path folder = fs::absolute(nativePath, error).lexically_normal();
    if (error) {
        return error.message();
    }
    // The export makes the folders that are missing, so the nearest one there must take them.
    while (true) {
        // For /data/out/new/run where only /data/out exists, two lookups fail with ENOENT and the
        // third finds the folder to test.
        struct stat status {};
        if (::stat(folder.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) {
                return std::strerror(ENOTDIR);
            }
            // Making an entry in a folder takes both write and search permission.
            if (::access(folder.c_str(), W_OK | X_OK) != 0) {
                return std::strerror(errno);
            }
            return std::nullopt;
        }
        // Only a missing name lets the climb go on; a parent that may not be searched, for one,
        // ends it with the system's reason.
        if (errno != ENOENT) {
            return std::strerror(errno);
        }
        // The root is its own parent, so without this test the loop would not end if even the root
        // were not found.
        if (!folder.has_relative_path()) {
            return std::strerror(ENOENT);
        }
        folder = folder.parent_path();
    }
}

} // namespace zrhost
