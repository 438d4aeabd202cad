// The lines on stderr that name failed writes come from the run's report, which names files by
// host paths as the logs do: every path in such a line is printed native, with the reason.
#include <gtest/gtest.h>

#include <cerrno>
#include <sstream>
#include <string>
#include <vector>

#include "host/zr_report.h"
#include "standin/cli/export/export_problems.h"
#include "standin/cli/export/export_report.h"

namespace {

// A failed write as the run reports it.
struct Failure {
    // These values are copied one by one into a ZrReportedFile below; the outcome is not listed
    // because it is the same for each row.
    std::int32_t kind;
    const char *source; // 0 for the run's own files
    const char *destination;
    std::int32_t step;
    // Either an errno value such as ENOSPC, printed as the system's text, or
    // ZR_REPORT_SOURCE_CHANGED, for which the line names the source as well.
    std::int32_t cause;
};

// Feeds made-up failures straight into a report, so no export runs and none of the paths has to
// exist. Z:\out\images\sky.tga must come out as /out/images/sky.tga, and the same holds for a
// source named within the line.
TEST(ExportProblems, AFailedWriteIsNamedByNativePathsOnly) {
    // The row with parentheses in its names makes sure they survive beside the parentheses of the
    // message itself. The last row mixes two kinds of cause and has a null source, as the run's
    // own logs have.
    const struct {
        const char *label;
        std::vector<Failure> reported;
        std::vector<std::string> lines; // on stderr
    } rows[] = {
        {"a destination that could not be written",
         {{ZR_REPORT_IMAGE, "Z:\\shot\\images\\sky.tga", "Z:\\out\\images\\sky.tga",
           ZR_REPORT_STEP_WRITE, ENOSPC}},
         {"zrhost: write failed: /out/images/sky.tga: No space left on device"}},
        {"a source that changed while it was copied",
         {{ZR_REPORT_IMAGE, "Z:\\shot\\images\\sky.tga", "Z:\\out\\images\\sky.tga",
           ZR_REPORT_STEP_READ, ZR_REPORT_SOURCE_CHANGED}},
         {"zrhost: write failed: /out/images/sky.tga (its source changed while it was copied: "
          "/shot/images/sky.tga)"}},
        {"a changed source whose names hold parentheses",
         {{ZR_REPORT_IMAGE, "Z:\\shot\\images (old)\\sky (1).tga", "Z:\\out (2)\\images\\sky.tga",
           ZR_REPORT_STEP_READ, ZR_REPORT_SOURCE_CHANGED}},
         {"zrhost: write failed: /out (2)/images/sky.tga (its source changed while it was copied: "
          "/shot/images (old)/sky (1).tga)"}},
        {"each failed write in the order reported",
         {{ZR_REPORT_OBJECT, "Z:\\shot\\objects\\box.zob", "Z:\\out\\objects\\box.zob",
           ZR_REPORT_STEP_READ, ZR_REPORT_SOURCE_CHANGED},
          {ZR_REPORT_LOG, nullptr, "Z:\\out\\logs\\plugins.log", ZR_REPORT_STEP_LAND, EISDIR}},
         {"zrhost: write failed: /out/objects/box.zob (its source changed while it was copied: "
          "/shot/objects/box.zob)",
          "zrhost: write failed: /out/logs/plugins.log: Is a directory"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        // A new report for each row, so failures do not carry over into the next.
        zrhost::ExportReport report(false);
        for (const Failure &failure : row.reported) {
            // The braces zero the fields that are not set here.
            ZrReportedFile file{};
            file.kind = failure.kind;
            file.outcome = ZR_REPORT_NOT_WRITTEN;
            file.step = failure.step;
            file.cause = failure.cause;
            file.source = failure.source;
            file.destination = failure.destination;
            report.file(file);
        }

        std::ostringstream err;
        zrhost::printProblems(report, err);

        std::vector<std::string> lines;
        std::istringstream printed(err.str());
        for (std::string line; std::getline(printed, line);) {
            lines.push_back(line);
        }
        // Comparing the whole list also catches a line too many, a missing one or a changed order.
        EXPECT_EQ(lines, row.lines);
    }
}

} // namespace
