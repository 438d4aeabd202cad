// zrhost export --json: the run's summary as one document, for a pipeline that must not scrape
// the text. Each planned file carries what this run did with it, and why it was not written;
// the errors are every one the run made, as it reported them.
#pragma once

#include <ostream>
#include <string>

#include "standin/cli/export/export_report.h"

namespace zrhost {

struct ExportRun {
    std::string exportFolder; // native, as given
    const ExportReport &report;
    double seconds = 0.0;
};

// The document: format, counts, every planned file with its outcome ("written", "unchanged",
// "not written", "not found", "null object") and reason, errors, the scene and log written, the
// seconds.
void printExportJson(const ExportRun &run, std::ostream &out);

} // namespace zrhost
