// Error entries of the writer: parts of the export that could not be written as asked, so
// that the run ends with the error notice instead of "Processing Complete".
#pragma once

#include <string_view>

namespace exporter {

struct ExportJob;

// "error writing file: " with the destination that is missing or incomplete.
void addWriteError(std::string_view destPath, ExportJob &job);

// "error writing file: " with the destination that is missing or as it was, and the source that
// changed while it was copied there.
void addChangedSourceError(std::string_view destPath, std::string_view sourcePath, ExportJob &job);

// "reference not relocated: " with the reference, kept as it was, and the file holding it.
void addUnrelocatedReference(std::string_view reference, std::string_view holder, ExportJob &job);

// The export content directory was left empty: there is nowhere to write to.
void addNoExportDirectory(ExportJob &job);

} // namespace exporter
