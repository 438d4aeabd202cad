// A plain copy of one whole file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace exporter {

enum class CopyResult {
    Copied,        // the destination holds the whole source
    Unchanged,     // the destination held the source's bytes already: nothing was written
    SourceMissing, // the source cannot be opened; no destination was written
    WriteFailed,   // the destination cannot be created or written whole; it is as it was
    SourceChanged, // the source changed while it was read; the destination is as it was
};

struct FileCopy {
    CopyResult result = CopyResult::SourceMissing;
    std::uint64_t bytesCopied = 0;
    platform::WriteFailure failure; // unless copied or unchanged: where and why
    // Copied or unchanged: the source as it was read; copied: the destination as it landed.
    std::optional<platform::NameState> sourceRead;
    std::optional<platform::NameState> landed;
};

// Replaces the destination only with the whole source as it was when the copy began. A source
// that cannot be read to its end counts as WriteFailed: the destination did not get the file.
// seen: what the plan saw at the destination, when it looked.
FileCopy copyFile(std::string_view sourcePath, std::string_view destPath,
                  const platform::DestinationSeen &seen = {});

} // namespace exporter
