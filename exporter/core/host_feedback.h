// What the run shows the user through the host: monitor steps and error notices. The one rule
// for a missing service: a service table or an operation the host does not have is skipped,
// the run goes on.
#pragma once

#include <cstdint>

#include "host/zr_services.h"

namespace exporter {

struct RunHandles;

// Steps a monitor of the run's monitor service; a caption may be null.
void stepMonitor(const RunHandles &run, MonitorHandle monitor, std::int32_t increment,
                 const char *caption1, const char *caption2);

// Steps the monitor of the phase that runs.
void stepMonitor(const RunHandles &run, std::int32_t increment, const char *caption1,
                 const char *caption2);

// A two-line error notice; line2 may be null.
void showErrorMessage(const char *line1, const char *line2);

} // namespace exporter
