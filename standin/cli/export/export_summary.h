// What zrhost export tells the user at the end of a run, about that run alone: what the run
// reported through the exporter's report service, file by file, and how it ended.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "standin/cli/export/export_report.h"

namespace zrhost {

struct ExportSummary {
    int objectsWritten = 0;
    int imagesWritten = 0; // every frame of a sequence counts
    int unchanged = 0;     // files this run left as they were
    int nullObjects = 0;
    int missing = 0;
    int errors = 0;                 // every error the run made, also past what err_info.log holds
    std::uint64_t bytesWritten = 0; // of the files, the scene and the logs this run wrote
    double seconds = 0.0;
    std::optional<std::string> scenePath;   // native; the scene file this run wrote
    std::optional<std::string> errInfoPath; // native; when it lists errors
};

ExportSummary summaryOf(const ExportReport &report, double seconds);

// "Export to OUT: ... written (SIZE), N unchanged, ..., TIME", the scene written and where the
// errors are listed.
void printSummary(const ExportSummary &summary, const std::string &exportFolder, std::ostream &out);

} // namespace zrhost
