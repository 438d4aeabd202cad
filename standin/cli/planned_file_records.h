// The files of an export's plan as records, in each set's order, the shape list and export's
// JSON documents share: what kind of file, where it is read and written, what the plan found and
// why it renamed it.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "exporter/core/export_job.h"

namespace zrhost {

struct ListedFile {
    std::string kind; // "object", "null object", "image", "sequence frame", "clip"
    std::string source;
    std::string destination; // empty for a null object
    std::string status;      // "located", "not found", "null object"
    std::string renamed;     // "", "name clash", "destination plan"
};

ListedFile listedFile(const exporter::FileNode &node, exporter::FileKind kind,
                      const exporter::JobPaths &paths);
std::vector<ListedFile> listedFiles(const exporter::FileSet &set, exporter::FileKind kind,
                                    const exporter::JobPaths &paths);

// {"kind", "source", "destination", "status", "renamed"}, the last two null when empty.
nlohmann::json jsonOf(const ListedFile &file);

} // namespace zrhost
