// zrhost export --json: the run's summary as one document, for a pipeline that must not scrape
// the text. Each planned file carries what this run did with it; the errors are the run's own,
// as the exporter entered them in err_info.log.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "standin/cli/export_summary.h"
#include "standin/cli/planned_file_records.h"

namespace zrhost {

// An error as err_info.log holds it: its heading line and the two lines under it.
struct LoggedError {
    std::string heading;
    std::string detail;
    std::string advice;
};

// The errors err_info.log lists, in its order; none when it cannot be read.
std::vector<LoggedError> loggedErrors(const std::string &errInfoLogPath);

struct ExportRun {
    std::string exportFolder; // native, as given
    ListedFiles files;        // the plan's objects, then images; none without a plan
    ExportSummary summary;
    std::uint64_t bytesWritten = 0;
};

// The document: format, counts, every planned file with its outcome ("written", "unchanged",
// "not written", "not found", "null object"), errors, the scene and log written, the seconds.
void printExportJson(const ExportRun &run, std::ostream &out);

} // namespace zrhost
