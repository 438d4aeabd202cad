// What an export will do, settled before anything is written: every object and image file of
// the scene with its source, its final destination, its status and why it was renamed; the
// exported scene's final name; and the errors found so far. planExport makes it; the writer and
// the result logs read it, and zrhost list shows it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "exporter/core/error_list.h"
#include "exporter/core/file_set.h"

namespace exporter {

// The temporary files' names in each folder the plan listed, by the folder's path with
// backslashes.
using FolderListings = std::map<std::string, std::vector<std::string>>;

struct ExportPlan {
    FileSet objectSet;
    FileSet imageSet;
    // The sequences whose frames imageSet lists, by their sequenceOrder.
    std::vector<ImageSequence> imageSequences;
    std::int32_t imageCount = 0;
    std::int32_t objectCount = 0;
    std::int32_t &countOf(FileKind kind) {
        return kind == FileKind::Object ? objectCount : imageCount;
    }
    // The path the host reported each entry by when the scan met it first, by the entry's
    // metOrder: empty for an entry met first as a frame, which its sequence's reference names.
    std::vector<std::string> objectReferences;
    std::vector<std::string> imageReferences;
    std::vector<std::string> &referencesOf(FileKind kind) {
        return kind == FileKind::Object ? objectReferences : imageReferences;
    }
    // The exported scene: the scene's own name, or a numbered one where the scene file itself
    // lies at that path.
    std::string sceneName;
    std::string scenePath;
    // The errors found while planning (every file not found, objects first, each kind in the
    // order the scan met them), each naming where the file would have gone.
    std::vector<ErrorEntry> errors;
    // The destination folders the plan listed, for the clean-up of what earlier writers left.
    FolderListings listings;
    // The first folder the export would write into that leads out of the export folder (a link
    // out of it, say), as the job names it: the export writes nothing then, and the plan lists
    // nothing.
    std::optional<std::string> folderLeadingOut;
};

// The "file not found" entries of the plan's missing files, as the plan settled them.
std::vector<ErrorEntry> notFoundEntries(const ExportPlan &plan, const JobPaths &paths);

// The reference the host reported the entry by: the path it gave when the scan met it first,
// or for a file met first as a frame its sequence's reference with " (sequence)".
std::string reportedReferenceOf(const ExportPlan &plan, const FileNode &node, FileKind kind);

} // namespace exporter
