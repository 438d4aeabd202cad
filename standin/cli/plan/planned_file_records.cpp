/*
 * Turns the plan's file nodes into ListedFile records and packs them for storage. Adding a file
 * splits its paths into an interned folder and a name, appends the names to one running text and
 * replaces the descriptive words by small indexes. Reading reverses this with a cursor over the
 * names, so records can only be unpacked from the first onward, in the order they were added. The
 * append order and the cursor's steps must therefore change together.
 */
#include "standin/cli/plan/planned_file_records.h"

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
    // Reached only by a value outside the enumerators.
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
        // The clip test comes before the frame test, so a node that is both is listed as a clip.
        file.kind = "clip";
    } else {
        file.kind = node.sequenceOrder != exporter::NOT_A_FRAME ? "sequence frame" : "image";
    }
    // A null object has no file behind it: its bare name stands as the source, and the destination
    // stays empty, which jsonOf turns into null.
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

void ListedFiles::add(const exporter::ExportJob &job) {
    // Each set counts its entries.
    records_.reserve(records_.size() + static_cast<std::size_t>(job.plan.objectCount) +
                     static_cast<std::size_t>(job.plan.imageCount));
    for (const auto kind : {exporter::FileKind::Object, exporter::FileKind::Image}) {
        const exporter::FileSet &set =
            kind == exporter::FileKind::Object ? job.plan.objectSet : job.plan.imageSet;
        exporter::forEachInOrder(set.get(), [&](const exporter::FileNode &node) {
            add(listedFile(node, kind, job.paths));
        });
    }
}

// The views from split point into file's own strings, so they stay valid while folders_ and names_
// grow. Source "a/wood.tga" with destination "out/1_wood.tga" appends "wood.tga1_wood.tga" to
// names_, with sizes 8 and 10; had both names been "wood.tga", it would be appended once.
void ListedFiles::add(const ListedFile &file) {
    const auto [sourceFolder, sourceName] = split(file.source);
    const auto [destinationFolder, destinationName] = split(file.destination);
    Record record;
    record.sourceFolder = sourceFolder;
    record.destinationFolder = destinationFolder;
    record.sourceNameSize = static_cast<std::uint32_t>(sourceName.size());
    record.destinationNameSize = static_cast<std::uint32_t>(destinationName.size());
    record.sameName = destinationName == sourceName;
    record.kind = wordOf(file.kind);
    record.status = wordOf(file.status);
    record.renamed = wordOf(file.renamed);
    record.outcome = wordOf(file.outcome);
    record.reason = wordOf(file.reason);
    names_ += sourceName;
    if (!record.sameName) {
        names_ += destinationName;
    }
    records_.push_back(record);
}

std::pair<std::uint32_t, std::string_view> ListedFiles::split(std::string_view path) {
    // The name is a tail of the path, so the difference in sizes is where it starts: in
    // "a/wood.tga", 10 - 8 = 2, which leaves "a/" as the folder.
    const std::size_t nameStart = path.size() - platform::nativeFileNameOf(path).size();
    const std::string_view folder = path.substr(0, nameStart);
    const auto known = folderIndex_.find(folder);
    if (known != folderIndex_.end()) {
        return {known->second, path.substr(nameStart)};
    }
    const auto index = static_cast<std::uint32_t>(folders_.size());
    // The index key must view the stored string, not the path passed in, which may be gone by the
    // next lookup. A deque keeps its elements in place when it grows at the end; in a vector,
    // short strings would move and leave the keys dangling.
    folderIndex_.emplace(folders_.emplace_back(folder), index);
    return {index, path.substr(nameStart)};
}

// A linear search is enough for so few words. The index has to fit a std::uint8_t, so there may be
// at most 256 distinct words. The empty string is stored like any other.
std::uint8_t ListedFiles::wordOf(const std::string &word) {
    const auto known = std::find(words_.begin(), words_.end(), word);
    if (known != words_.end()) {
        return static_cast<std::uint8_t>(known - words_.begin());
    }
    words_.push_back(word);
    return static_cast<std::uint8_t>(words_.size() - 1);
}

// Must step over exactly what add appended. For sizes 8 and 10 with names at 0, the source name is
// read at 0, the destination name at 8, and names ends at 18; with sameName both are read at 0 and
// names ends at 8.
ListedFile ListedFiles::fileOf(const Record &record, std::size_t &names) const {
    const std::size_t sourceName = names;
    names += record.sourceNameSize;
    const std::size_t destinationName = record.sameName ? sourceName : names;
    if (!record.sameName) {
        names += record.destinationNameSize;
    }
    return {words_[record.kind],
            folders_[record.sourceFolder] + names_.substr(sourceName, record.sourceNameSize),
            folders_[record.destinationFolder] +
                names_.substr(destinationName, record.destinationNameSize),
            words_[record.status],
            words_[record.renamed],
            words_[record.outcome],
            words_[record.reason]};
}

// The list of pairs that start with a string becomes a JSON object. The outcome and reason are
// left out here, so a caller that needs them has to add them.
nlohmann::json jsonOf(const ListedFile &file) {
    return {{"kind", file.kind},
            {"source", file.source},
            {"destination", nullWhenEmpty(file.destination)},
            {"status", file.status},
            {"renamed", nullWhenEmpty(file.renamed)}};
}

} // namespace zrhost
