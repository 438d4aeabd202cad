/*
 * Turns the plan's file nodes into flat records of text, packs them, and gives them back one by
 * one for JSON. A node goes through listedFile; add then stores its two paths end to end in paths_
 * and its three labels as indexes into words_, and fileOf reverses that when forEach visits.
 * Records point into both by position, so nothing already stored there may move or be removed.
 */
#include "standin/cli/planned_file_records.h"

#include <algorithm>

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
        // sequenceOrder separates a frame from a lone image, and is looked at only once clips have
        // been ruled out.
        file.kind = node.sequenceOrder != exporter::NOT_A_FRAME ? "sequence frame" : "image";
    }
    // A null object shows the plan's bare file name as its source and keeps an empty destination,
    // which jsonOf writes as null.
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

void ListedFiles::add(const exporter::FileSet &set, exporter::FileKind kind,
                      const exporter::JobPaths &paths) {
    exporter::forEachInOrder(
        set.get(), [&](const exporter::FileNode &node) { add(listedFile(node, kind, paths)); });
}

void ListedFiles::add(const ListedFile &file) {
    Record record;
    // The offset has to be taken before the paths are appended. With 10 characters already held, a
    // source of 4 and a destination of 6 give an offset of 10; fileOf reads the destination from
    // 14, and the next record starts at 20.
    record.source = paths_.size();
    record.sourceSize = static_cast<std::uint32_t>(file.source.size());
    record.destinationSize = static_cast<std::uint32_t>(file.destination.size());
    record.kind = wordOf(file.kind);
    record.status = wordOf(file.status);
    record.renamed = wordOf(file.renamed);
    paths_ += file.source;
    paths_ += file.destination;
    records_.push_back(record);
}

// The index is kept in eight bits, so at most 256 different words can be told apart. That suits a
// fixed set of labels, not free text such as names.
std::uint8_t ListedFiles::wordOf(const std::string &word) {
    const auto known = std::find(words_.begin(), words_.end(), word);
    if (known != words_.end()) {
        return static_cast<std::uint8_t>(known - words_.begin());
    }
    words_.push_back(word);
    return static_cast<std::uint8_t>(words_.size() - 1);
}

ListedFile ListedFiles::fileOf(const Record &record) const {
    return {words_[record.kind], paths_.substr(record.source, record.sourceSize),
            paths_.substr(record.source + record.sourceSize, record.destinationSize),
            words_[record.status], words_[record.renamed]};
}

nlohmann::json jsonOf(const ListedFile &file) {
    return {{"kind", file.kind},
            {"source", file.source},
            {"destination", nullWhenEmpty(file.destination)},
            {"status", file.status},
            {"renamed", nullWhenEmpty(file.renamed)}};
}

} // namespace zrhost
