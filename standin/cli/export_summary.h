// What zrhost export tells the user at the end of a run: counts from the result logs the
// export wrote, the time it took and where the exported scene and the error log are.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace zrhost {

struct ExportSummary {
    int objectsWritten = 0;
    int nullObjects = 0;
    int imagesWritten = 0; // every frame of a sequence counts
    int missing = 0;
    int errors = 0;
    double seconds = 0.0;
    std::optional<std::string> scenePath;   // native; none when no scene was written
    std::optional<std::string> errInfoPath; // native; only when there are errors
};

// Reads the run's logs. sceneSaves are the host paths the host saved the scene to (the
// exporter saves its working copy into the export's scenes folder); sceneFileName is the
// name of the scene file that was exported.
ExportSummary summarizeExport(const std::vector<std::string> &sceneSaves,
                              const std::string &exportFolder, const std::string &sceneFileName,
                              double seconds);

void printSummary(const ExportSummary &summary, const std::string &exportFolder, std::ostream &out);

} // namespace zrhost
