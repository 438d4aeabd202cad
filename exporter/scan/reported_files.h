// The files the host reports during the scan, in the order reported. Whether each one's source
// can be read is tried side by side while the host is still being asked for more; the caller's
// thread takes its share as it visits the files tried.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "exporter/core/file_set.h"
#include "platform/side_by_side.h"

namespace exporter {

class ReportedFiles {
public:
    struct File {
        std::string sourcePath;
        std::string fileName;
        // The path as the host reported it; empty for a frame, which its sequence names.
        std::string reference;
        std::int32_t flag = 0; // null object or clip
        // A frame of a sequence: its path without the suffix, and its frame number (which may
        // be below zero); no number for a file that is no frame.
        std::string framePath;
        std::optional<std::int32_t> frame;
        // The file opened for reading; nothing when it could not be. Known when visited.
        std::optional<platform::NameState> readable;
    };
    using Visit = std::function<void(const File &)>;

    // A null object is never read: its source is not tried. visit is given every file, tried,
    // in the order added.
    ReportedFiles(FileKind kind, Visit visit) : kind_(kind), visit_(std::move(visit)) {}

    // Once the helpers are a few chunks ahead, the files they have tried are visited: a long
    // scene is never held whole.
    void add(File file);
    // Returns once every file was visited. A try that ran out of memory hands the failure on.
    void finish();

private:
    using Chunk = std::vector<File>;

    void publish(std::size_t helpers);
    void visitNext();

    const FileKind kind_;
    const Visit visit_;
    Chunk current_; // being filled by the caller
    // Tries chunk by chunk; made with the first full chunk, or at the end for a scene of a few
    // files, which the caller tries alone.
    std::optional<platform::SideBySide<Chunk>> tries_;
    std::size_t published_ = 0;
    std::size_t visited_ = 0; // chunks
};

} // namespace exporter
