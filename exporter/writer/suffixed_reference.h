// Where an image reference that carries a sequence or clip suffix goes in the export.
#pragma once

#include <string>
#include <string_view>

#include "exporter/core/file_set.h"

namespace exporter {

struct ExportJob;

// path is the reference without its suffix; the result is the relative destination followed
// by the suffix.
std::string relocatedSuffixedReference(std::string_view path, std::string_view suffix,
                                       const FileSet &imageSet, const ExportJob &job);

} // namespace exporter
