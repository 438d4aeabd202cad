// The files of an export's plan as records, in each set's order, the shape list and export's
// JSON documents share: what kind of file, where it is read and written, what the plan found and
// why it renamed it.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Many records kept in little room, for a run that holds them while the export runs: their
// paths in one text, the rest a few numbers each. Each is given back as a ListedFile.
class ListedFiles {
public:
    // Adds a record for each file of the set, in its order.
    void add(const exporter::FileSet &set, exporter::FileKind kind,
             const exporter::JobPaths &paths);

    // Calls visit with each record, in the order added.
    template <typename Visit> void forEach(Visit visit) const {
        for (const Record &record : records_) {
            visit(fileOf(record));
        }
    }

private:
    struct Record {
        std::size_t source = 0; // where its source starts in paths_, its destination right after
        std::uint32_t sourceSize = 0;
        std::uint32_t destinationSize = 0;
        // Each an index in words_.
        std::uint8_t kind = 0;
        std::uint8_t status = 0;
        std::uint8_t renamed = 0;
    };
    void add(const ListedFile &file);
    std::uint8_t wordOf(const std::string &word);
    ListedFile fileOf(const Record &record) const;

    std::string paths_;
    // The few kinds, statuses and reasons to rename, each once.
    std::vector<std::string> words_;
    std::vector<Record> records_;
};

// {"kind", "source", "destination", "status", "renamed"}, the last two null when empty.
nlohmann::json jsonOf(const ListedFile &file);

} // namespace zrhost
