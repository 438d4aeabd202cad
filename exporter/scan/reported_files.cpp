#include "exporter/scan/reported_files.h"

#include <utility>

#include "platform/platform.h"

namespace exporter {

namespace {

// Files tried together: few enough that the helpers start early, many enough that handing
// them over costs little.
constexpr std::size_t CHUNK_SIZE = 64;

// Chunks handed over and not yet visited: enough to keep the helpers busy while the caller
// asks the host for more.
constexpr std::size_t CHUNKS_AHEAD = 16;

} // namespace

void ReportedFiles::add(File file) {
    current_.push_back(std::move(file));
    if (current_.size() == CHUNK_SIZE) {
        publish(platform::helperThreads());
        while (published_ - visited_ > CHUNKS_AHEAD) {
            visitNext();
        }
    }
}

void ReportedFiles::publish(std::size_t helpers) {
    if (!tries_) {
        tries_.emplace(helpers);
    }
    tries_->add([chunk = std::move(current_), kind = kind_]() mutable {
        for (File &file : chunk) {
            const bool isNullObject = kind == FileKind::Object && file.flag != 0;
            if (!isNullObject) {
                file.readable = platform::readableFileState(file.sourcePath);
            }
        }
        return std::move(chunk);
    });
    current_.clear();
    ++published_;
}

void ReportedFiles::visitNext() {
    const Chunk chunk = tries_->result(visited_++);
    for (const File &file : chunk) {
        visit_(file);
    }
}

void ReportedFiles::finish() {
    if (!current_.empty()) {
        publish(0);
    }
    while (visited_ < published_) {
        visitNext();
    }
    tries_.reset();
}

} // namespace exporter
