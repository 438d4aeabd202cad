/*
 * Lists the files that a settled plan marks as not found, objects before images. It only reads the
 * sets, whose nodes must stay in place while the pointers gathered from them are in use.
 */
#include "exporter/core/export_plan.h"

#include <algorithm>

namespace exporter {

namespace {
// Severity and category of a file that is not found, beside the writer's and the profile's.
constexpr std::int32_t SEVERITY = 3;
constexpr std::int32_t CATEGORY_SCAN = 1;
} // namespace

std::vector<ErrorEntry> notFoundEntries(const ExportPlan &plan, const JobPaths &paths) {
    std::vector<ErrorEntry> entries;
    for (const FileKind kind : {FileKind::Object, FileKind::Image}) {
        const FileSet *set = kind == FileKind::Object ? &plan.objectSet : &plan.imageSet;
        std::vector<const FileNode *> missing;
        forEachInOrder(set->get(), [&missing](const FileNode &node) {
            if (node.status == FileStatus::NotFound) {
                missing.push_back(&node);
            }
        });
        // The walk yields key order, so sorting by metOrder restores scan order: a missing b.tga
        // met before a missing a.tga is reported first.
        std::sort(missing.begin(), missing.end(),
                  [](const FileNode *a, const FileNode *b) { return a->metOrder < b->metOrder; });
        for (const FileNode *node : missing) {
            entries.push_back(ErrorEntry{SEVERITY, CATEGORY_SCAN, "file not found: ",
                                         node->sourcePath, destPathOf(*node, kind, paths)});
        }
    }
    return entries;
}

} // namespace exporter
