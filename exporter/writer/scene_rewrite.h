// The exported scene file: the host's saved copy of the scene, read line by line, with its
// object and image references pointing into the content tree and its plug-ins recorded.
#pragma once

#include <string_view>

#include "exporter/core/file_set.h"
#include "exporter/writer/object_rewrite.h"

namespace exporter {

struct ExportJob;

// Reads workingCopyPath, writes outputPath and fills job.plugins. SourceMissing and
// WriteFailed for a file that cannot be opened have been shown to the user; WriteFailed also
// tells of an output written short (a failed read or write part way).
RewriteResult rewriteSceneFile(std::string_view workingCopyPath, std::string_view outputPath,
                               const FileSet &objectSet, const FileSet &imageSet, ExportJob &job);

} // namespace exporter
