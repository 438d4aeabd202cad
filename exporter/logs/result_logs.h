// The three result logs of an export run: "mod_hist.log" (every listed file, where it came
// from, where it went), "plugins.log" (the plug-ins the scene names) and "err_info.log" (the
// error list). Written into the logs folder as the run's last step.
#pragma once

#include <cstdint>

#include "exporter/core/file_set.h"

namespace platform {
class TextWriter;
}

namespace exporter {

struct ExportJob;

// Stores the three log paths in the job, composed in the logs folder; a delivery of the
// export finds its logs where the run wrote them by the same rule.
void setResultLogPaths(ExportJob &job);

// Stores the three log paths in the job (setResultLogPaths), then writes each log that can be
// written. A log that cannot adds an "error writing file: " entry, so that the run ends with the
// error notice; err_info.log, which cannot list its own failure, is also named in an error notice
// at once. Returns 1.
std::int32_t writeResultLogs(ExportJob &job);

// One entry per file in key order.
void writeFileEntries(const FileSet &set, FileKind kind, const JobPaths &paths,
                      platform::TextWriter &file);

// One entry per plug-in in name order.
void writePluginEntries(const PluginSet &set, platform::TextWriter &file);

} // namespace exporter
