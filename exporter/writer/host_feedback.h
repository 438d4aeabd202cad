// What the writer shows the user through the host: monitor steps and error notices.
#pragma once

#include <cstdint>

namespace exporter {

struct ExportJob;

// Steps the job's open monitor; a caption may be null.
void stepMonitor(const ExportJob &job, std::int32_t increment, const char *caption1,
                 const char *caption2);

// A two-line error notice; line2 may be null.
void showErrorMessage(const char *line1, const char *line2);

} // namespace exporter
