// A plain copy of one file, streamed in 4096-byte blocks.
#pragma once

#include <cstdint>
#include <string_view>

namespace exporter {

enum class CopyResult {
    Copied,        // the destination holds the whole source
    SourceMissing, // the source cannot be opened; no destination was written
    WriteFailed,   // the destination cannot be created or was written short
};

struct FileCopy {
    CopyResult result = CopyResult::SourceMissing;
    std::uint64_t bytesCopied = 0;
};

// Creates or truncates the destination. A source that cannot be read to its end leaves the
// destination short, which counts as WriteFailed.
FileCopy copyFile(std::string_view sourcePath, std::string_view destPath);

} // namespace exporter
