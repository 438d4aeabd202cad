#include "exporter/core/host_feedback.h"

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"

namespace exporter {

void stepMonitor(const ExportJob &job, MonitorHandle monitor, std::int32_t increment,
                 const char *caption1, const char *caption2) {
    if (job.run.monitorServices != nullptr && job.run.monitorServices->monitorStep != nullptr) {
        job.run.monitorServices->monitorStep(monitor, increment, caption1, caption2);
    }
}

void stepMonitor(const ExportJob &job, std::int32_t increment, const char *caption1,
                 const char *caption2) {
    stepMonitor(job, job.run.monitor, increment, caption1, caption2);
}

void showErrorMessage(const char *line1, const char *line2) {
    const MessageServices *messages = moduleState().services.messages;
    if (messages != nullptr && messages->errorMessage != nullptr) {
        messages->errorMessage(line1, line2);
    }
}

} // namespace exporter
