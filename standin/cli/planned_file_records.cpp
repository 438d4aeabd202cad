#include "standin/cli/planned_file_records.h"

#include "exporter/core/file_set.h"
#include "platform/platform.h"

namespace zrhost {

namespace {

// A null object is never written, whatever its name.
std::string renameOf(const exporter::FileNode &node) {
    if (node.isNullObject) {
        return {};
    }
    switch (node.renamed) {
    case exporter::RenameReason::None: return {};
    case exporter::RenameReason::NameClash: return "name clash";
    case exporter::RenameReason::DestinationPlan: return "destination plan";
    }
    return {};
}

nlohmann::json nullWhenEmpty(const std::string &text) {
    return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
}

} // namespace

ListedFile listedFile(const exporter::FileNode &node, exporter::FileKind kind,
                      const exporter::JobPaths &paths) {
    ListedFile file;
    if (kind == exporter::FileKind::Object) {
        file.kind = node.isNullObject ? "null object" : "object";
    } else if (node.isClip) {
        file.kind = "clip";
    } else {
        file.kind = node.sequenceOrder != exporter::NOT_A_FRAME ? "sequence frame" : "image";
    }
    if (node.isNullObject) {
        file.source = node.fileName;
        file.status = "null object";
    } else {
        file.source = platform::toNativePath(node.sourcePath);
        file.destination = platform::toNativePath(exporter::destPathOf(node, kind, paths));
        file.status = node.status == exporter::FileStatus::NotFound ? "not found" : "located";
    }
    file.renamed = renameOf(node);
    return file;
}

std::vector<ListedFile> listedFiles(const exporter::FileSet &set, exporter::FileKind kind,
                                    const exporter::JobPaths &paths) {
    std::vector<ListedFile> files;
    exporter::forEachInOrder(set.get(), [&](const exporter::FileNode &node) {
        files.push_back(listedFile(node, kind, paths));
    });
    return files;
}

nlohmann::json jsonOf(const ListedFile &file) {
    return {{"kind", file.kind},
            {"source", file.source},
            {"destination", nullWhenEmpty(file.destination)},
            {"status", file.status},
            {"renamed", nullWhenEmpty(file.renamed)}};
}

} // namespace zrhost
