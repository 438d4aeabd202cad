// The files of an export as records, in each set's order, the shape list and export's JSON
// documents share: what kind of file, where it is read and written, what the plan found and why
// it renamed it; for an export, what the run did with it and why it did not write it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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
    std::string outcome{}; // an export's: "written", "unchanged", "not written", ...; "" in a plan
    std::string reason{};  // why it was not written; "" for any other outcome
};

ListedFile listedFile(const exporter::FileNode &node, exporter::FileKind kind,
                      const exporter::JobPaths &paths);

// Many records kept in little room, for a run that holds them while the export runs: each path
// as its folder, kept once for every record in it (the folders interned), and its name in one
// text (a destination's only when it is not its source's); the rest a few numbers each. Each is
// given back as a ListedFile.
class ListedFiles {
public:
    // Adds a record for each file of the job's plan: its objects, then its images, each in its
    // set's order.
    void add(const exporter::ExportJob &job);
    void add(const ListedFile &file);

    // Calls visit with each record, in the order added.
    template <typename Visit> void forEach(Visit visit) const {
        std::size_t names = 0;
        for (const Record &record : records_) {
            visit(fileOf(record, names));
        }
    }

private:
    // Its names follow the earlier record's in names_: the source's, then the destination's
    // unless it is the same.
    struct Record {
        std::uint32_t sourceFolder = 0; // each an index in folders_
        std::uint32_t destinationFolder = 0;
        std::uint32_t sourceNameSize = 0;
        std::uint32_t destinationNameSize = 0;
        // Each an index in words_.
        std::uint8_t kind = 0;
        std::uint8_t status = 0;
        std::uint8_t renamed = 0;
        std::uint8_t outcome = 0;
        std::uint8_t reason = 0;
        bool sameName = false; // the destination's name is the source's
    };
    std::uint8_t wordOf(const std::string &word);
    // The path's folder (up to its last '/', which it keeps) as an index in folders_, and its
    // name after it.
    std::pair<std::uint32_t, std::string_view> split(std::string_view path);
    // The record whose names start at names in names_, which it moves past them.
    ListedFile fileOf(const Record &record, std::size_t &names) const;

    std::string names_;
    // Each folder once, where a view of it stays put as more are added, and by its text.
    std::deque<std::string> folders_;
    std::unordered_map<std::string_view, std::uint32_t> folderIndex_;
    // The few kinds, statuses, reasons to rename, outcomes and reasons not to write, each once.
    std::vector<std::string> words_;
    std::vector<Record> records_;
};

// {"kind", "source", "destination", "status", "renamed"}, the last two null when empty.
nlohmann::json jsonOf(const ListedFile &file);

} // namespace zrhost
