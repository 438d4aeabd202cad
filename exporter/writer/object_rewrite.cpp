#include "exporter/writer/object_rewrite.h"

namespace exporter {

// Placeholder until the chunk rewrite lands.
RewriteResult rewriteObjectFile(std::string_view, std::string_view, const FileSet &,
                                ExportJob &) {
    return RewriteResult::SourceMissing;
}

} // namespace exporter
