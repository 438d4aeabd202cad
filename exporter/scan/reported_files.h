// The files the host reports during the scan, in the order reported. Whether each one's source
// can be read is tried on helper threads while the host is still being asked for more; the
// caller's thread takes its share once the host has told everything.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "exporter/core/file_set.h"

namespace exporter {

class ReportedFiles {
public:
    struct File {
        std::string sourcePath;
        std::string fileName;
        std::int32_t flag = 0; // null object or clip
        // A frame of a sequence: its path without the suffix, and its frame number (which may
        // be below zero); no number for a file that is no frame.
        std::string framePath;
        std::optional<std::int32_t> frame;
        bool readable = false; // known once finish() returned
    };

    // A null object is never read: its source is not tried.
    explicit ReportedFiles(FileKind kind);
    ReportedFiles(const ReportedFiles &) = delete;
    ReportedFiles &operator=(const ReportedFiles &) = delete;
    // Tries not started are dropped; those under way are finished.
    ~ReportedFiles();

    void add(File file);
    // Returns once every source was tried. A try that ran out of memory hands the failure on.
    void finish();

    // After finish(): every file, in the order added.
    template <typename Visit> void forEach(Visit visit) const {
        for (const auto &chunk : chunks_) {
            for (const File &file : chunk->files) {
                visit(file);
            }
        }
    }

private:
    struct Chunk {
        std::vector<File> files;
        std::exception_ptr failure;
    };

    void publish();
    void startHelpers();
    // Takes the next chunk waiting and tries its sources; false when none waits.
    bool tryNextChunk();
    void tryChunk(Chunk &chunk) const;

    const FileKind kind_;
    std::vector<File> current_;                  // being filled by the caller
    std::vector<std::unique_ptr<Chunk>> chunks_; // the caller's, in order
    std::mutex lock_;
    std::condition_variable chunkReady_;
    std::deque<Chunk *> waiting_; // chunks no thread has taken yet
    bool closed_ = false;         // no more chunks will come
    std::vector<std::thread> helpers_;
};

} // namespace exporter
