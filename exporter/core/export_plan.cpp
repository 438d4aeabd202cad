/*
 * Reads a settled plan back for reporting. notFoundEntries walks the object tree, then the image
 * tree, and turns each missing node into an error entry, while reportedReferenceOf maps a node
 * back to the host's own wording. Both rely on metOrder, the index a node got when it was entered
 * in its set.
 */
#include "exporter/core/export_plan.h"

#include <algorithm>

#include "exporter/core/path_rules.h"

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
        // The tree walk yields key order, so the missing nodes are gathered first and then sorted
        // into scan order.
        std::vector<const FileNode *> missing;
        forEachInOrder(set->get(), [&missing](const FileNode &node) {
            if (node.status == FileStatus::NotFound) {
                missing.push_back(&node);
            }
        });
        std::sort(missing.begin(), missing.end(),
                  [](const FileNode *a, const FileNode *b) { return a->metOrder < b->metOrder; });
        for (const FileNode *node : missing) {
            entries.push_back(ErrorEntry{SEVERITY, CATEGORY_SCAN, "file not found: ",
                                         node->sourcePath, destPathOf(*node, kind, paths)});
        }
    }
    return entries;
}

std::string reportedReferenceOf(const ExportPlan &plan, const FileNode &node, FileKind kind) {
    const std::vector<std::string> &references =
        kind == FileKind::Object ? plan.objectReferences : plan.imageReferences;
    const auto order = static_cast<std::size_t>(node.metOrder);
    if (order < references.size() && !references[order].empty()) {
        return references[order];
    }
    // NOT_A_FRAME is -1 and casts to a huge index; the test below rejects it by name as well as by
    // range.
    const auto sequence = static_cast<std::size_t>(node.sequenceOrder);
    if (node.sequenceOrder != NOT_A_FRAME && sequence < plan.imageSequences.size()) {
        return plan.imageSequences[sequence].reference + std::string(SEQUENCE_SUFFIX);
    }
    return {};
}

} // namespace exporter
