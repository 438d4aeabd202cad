#include "exporter/scan/reported_files.h"

#include <system_error>
#include <utility>

#include "exporter/core/ordered_batch.h"
#include "exporter/core/path_rules.h"

namespace exporter {

namespace {

// Files tried together: few enough that the helpers start early, many enough that handing
// them over costs little.
constexpr std::size_t CHUNK_SIZE = 64;

} // namespace

ReportedFiles::ReportedFiles(FileKind kind) : kind_(kind) {}

ReportedFiles::~ReportedFiles() {
    {
        std::lock_guard guard(lock_);
        closed_ = true;
        waiting_.clear();
    }
    chunkReady_.notify_all();
    for (std::thread &helper : helpers_) {
        helper.join();
    }
}

void ReportedFiles::add(File file) {
    current_.push_back(std::move(file));
    if (current_.size() == CHUNK_SIZE) {
        publish();
        // A scene of a few files is tried by the caller alone, at the end.
        if (helpers_.empty()) {
            startHelpers();
        }
    }
}

void ReportedFiles::publish() {
    auto chunk = std::make_unique<Chunk>();
    chunk->files = std::move(current_);
    current_.clear();
    Chunk *waiting = chunks_.emplace_back(std::move(chunk)).get();
    {
        std::lock_guard guard(lock_);
        waiting_.push_back(waiting);
    }
    chunkReady_.notify_one();
}

void ReportedFiles::startHelpers() {
    for (std::size_t index = helperThreads(); index > 0; --index) {
        try {
            helpers_.emplace_back([this] {
                for (;;) {
                    {
                        std::unique_lock guard(lock_);
                        chunkReady_.wait(guard, [this] { return closed_ || !waiting_.empty(); });
                        if (waiting_.empty()) {
                            return;
                        }
                    }
                    tryNextChunk();
                }
            });
        } catch (const std::system_error &) {
            return; // no thread to be had: the caller tries the rest
        }
    }
}

bool ReportedFiles::tryNextChunk() {
    Chunk *chunk = nullptr;
    {
        std::lock_guard guard(lock_);
        if (waiting_.empty()) {
            return false;
        }
        chunk = waiting_.front();
        waiting_.pop_front();
    }
    tryChunk(*chunk);
    return true;
}

void ReportedFiles::tryChunk(Chunk &chunk) const {
    try {
        for (File &file : chunk.files) {
            const bool isNullObject = kind_ == FileKind::Object && file.flag != 0;
            file.readable = !isNullObject && fileExists(file.sourcePath) != 0;
        }
    } catch (...) {
        chunk.failure = std::current_exception();
    }
}

void ReportedFiles::finish() {
    if (!current_.empty()) {
        publish();
    }
    {
        std::lock_guard guard(lock_);
        closed_ = true;
    }
    chunkReady_.notify_all();
    while (tryNextChunk()) {
    }
    for (std::thread &helper : helpers_) {
        helper.join();
    }
    helpers_.clear();
    for (const auto &chunk : chunks_) {
        if (chunk->failure) {
            std::rethrow_exception(chunk->failure);
        }
    }
}

} // namespace exporter
