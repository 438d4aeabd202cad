#include "exporter/writer/suffixed_reference.h"

#include "exporter/core/export_job.h"
#include "exporter/core/path_rules.h"

namespace exporter {

std::string relocatedSuffixedReference(std::string_view path, std::string_view suffix,
                                       const FileSet &imageSet, const ExportJob &job) {
    const std::string name = destinationName(path, 0);
    // A clip is one listed file: it goes where the set put that very source, so two clips
    // with one file name from different folders keep pointing at their own copies.
    if (suffix == CLIP_SUFFIX) {
        const std::string listed =
            findRelativePath(imageSet, FileKind::Image, job.paths, name,
                             resolveSourcePath(FileKind::Image, path, job.paths));
        if (!listed.empty()) {
            return listed + std::string(suffix);
        }
    }
    // A sequence is listed frame by frame, never under the name its reference carries: its
    // frames know the reference that names them all in the export.
    if (suffix == SEQUENCE_SUFFIX) {
        const std::string listed = findSequenceRelativePath(
            job.plan.imageSequences, resolveSourcePath(FileKind::Image, path, job.paths));
        if (!listed.empty()) {
            return listed + std::string(suffix);
        }
    }
    return destinationPath(FileKind::Image, PathForm::Relative, name, job.paths) +
           std::string(suffix);
}

} // namespace exporter
