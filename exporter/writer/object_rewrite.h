// Writes the exported copy of an object file chunk by chunk, with the image references of its
// surfaces relocated into the content tree.
#pragma once

#include <cstdint>
#include <string_view>

#include "exporter/scan/file_set.h"

namespace exporter {

struct ExportJob;

enum class RewriteResult {
    Written,       // the destination holds the whole rewritten object
    SourceMissing, // the source cannot be opened; no destination was written
    WriteFailed,   // the destination cannot be created or written whole; it is as it was
};

RewriteResult rewriteObjectFile(std::string_view sourcePath, std::string_view destPath,
                                const FileSet &imageSet, ExportJob &job);

} // namespace exporter
