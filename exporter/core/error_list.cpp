#include "exporter/core/error_list.h"

#include <cstdio>
#include <new>

#include "exporter/core/export_job.h"
#include "exporter/core/log_labels.h"
#include "exporter/core/log_text.h"
#include "exporter/core/run_report.h"
#include "platform/platform.h"

namespace exporter {

namespace {
constexpr std::string_view NO_INFO = "NO_INFO";
}

std::int32_t addError(std::int32_t severity, std::int32_t category, std::string_view heading,
                      std::optional<std::string_view> detail,
                      std::optional<std::string_view> advice, ExportJob &job) {
    // The report is told of every entry, also of one the list has no room for: it knows the
    // true count, where err_info.log can hold no more than the list.
    if (job.errorCount() >= MAX_ERROR_ENTRIES && job.run.report == nullptr) {
        return -1;
    }
    try {
        ErrorEntry entry{severity, category, std::string(heading),
                         std::string(detail.value_or(NO_INFO)),
                         std::string(advice.value_or(NO_INFO))};
        if (job.errorCount() >= MAX_ERROR_ENTRIES) {
            reportError(job.run, entry, false);
            return -1;
        }
        job.errors.push_back(std::move(entry));
    } catch (const std::bad_alloc &) {
        return job.errorCount() >= MAX_ERROR_ENTRIES ? -1 : 0;
    }
    reportError(job.run, job.errors.back(), true);
    return 1;
}

std::int32_t writeErrorList(const ExportJob &job, platform::TextWriter &file) {
    std::int32_t index = 0;
    for (const ErrorEntry &entry : job.errors) {
        char number[16];
        // Numbers start at 0 and are padded to four columns, enough for 4095, the last index
        // addError can fill.
        std::snprintf(number, sizeof number, "%4d", static_cast<int>(index));
        const std::string prefix = std::string(number) + std::string(ERROR_MARKER);
        file.write(prefix + " " + logText(entry.heading) + "\n");
        file.write(prefix + "\t" + logText(entry.detail) + "\n");
        file.write(prefix + "\t" + logText(entry.advice) + "\n\n");
        ++index;
    }
    return 1;
}

} // namespace exporter
