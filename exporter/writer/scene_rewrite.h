// The exported scene file: the host's saved copy of the scene, read line by line, with its
// object and image references pointing into the content tree and its plug-ins recorded.
#pragma once

#include <string_view>

#include "exporter/core/file_set.h"
#include "exporter/writer/object_rewrite.h"

namespace exporter {

struct ExportJob;

// What became of the two files beside the result: the working copy's failed read (SourceMissing
// and a read that failed part way), the output's failed write, and the size of the output that
// landed.
struct SceneRewriteDetail {
    platform::WriteFailure readFailure;
    platform::WriteFailure writeFailure;
    std::uint64_t bytes = 0;
};

// Reads workingCopyPath, writes outputPath and fills job.plugins. SourceMissing and
// WriteFailed for a file that cannot be opened have been shown to the user; WriteFailed also
// tells of an output written short (a failed read or write part way). detail, when given, is
// told what became of the two files.
RewriteResult rewriteSceneFile(std::string_view workingCopyPath, std::string_view outputPath,
                               const FileSet &objectSet, const FileSet &imageSet, ExportJob &job,
                               SceneRewriteDetail *detail = nullptr);

} // namespace exporter
