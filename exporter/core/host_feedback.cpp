/*
 * Forwards progress steps and error notices to the host's callbacks. Monitor steps go through the
 * service table held in the run's handles, error notices through the one in the module state, so a
 * notice needs no run record.
 */
#include "exporter/core/host_feedback.h"

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"

namespace exporter {

void stepMonitor(const RunHandles &run, MonitorHandle monitor, std::int32_t increment,
                 const char *caption1, const char *caption2) {
    // The table comes first: testing its entry reads through it.
    if (run.monitorServices != nullptr && run.monitorServices->monitorStep != nullptr) {
        run.monitorServices->monitorStep(monitor, increment, caption1, caption2);
    }
}

void stepMonitor(const RunHandles &run, std::int32_t increment, const char *caption1,
                 const char *caption2) {
    stepMonitor(run, run.monitor, increment, caption1, caption2);
}

void showErrorMessage(const char *line1, const char *line2) {
    const MessageServices *messages = moduleState().services.messages;
    if (messages != nullptr && messages->errorMessage != nullptr) {
        messages->errorMessage(line1, line2);
    }
}

} // namespace exporter
