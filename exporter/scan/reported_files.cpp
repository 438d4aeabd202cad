#include "exporter/scan/reported_files.h"

#include <utility>

#include "platform/platform.h"

namespace exporter {

namespace {

// Files tried together: few enough that the helpers start early, many enough that handing
// them over costs little.
constexpr std::size_t CHUNK_SIZE = 64;

} // namespace

void ReportedFiles::add(File file) {
    current_.push_back(std::move(file));
    if (current_.size() == CHUNK_SIZE) {
        publish(platform::helperThreads());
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
                file.readable = platform::readableFileIdentity(file.sourcePath);
            }
        }
        return std::move(chunk);
    });
    current_.clear();
    ++published_;
}

void ReportedFiles::finish() {
    if (!current_.empty()) {
        publish(0);
    }
    tried_.reserve(published_);
    for (std::size_t index = 0; index < published_; ++index) {
        tried_.push_back(tries_->result(index));
    }
    tries_.reset();
}

} // namespace exporter
