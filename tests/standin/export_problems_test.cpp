// The lines on stderr that name failed writes come from the err_info.log the run wrote, which
// names files by host paths as the logs do: every path in such a line is printed native.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "exporter/core/error_list.h"
#include "exporter/core/export_job.h"
#include "exporter/core/write_errors.h"
#include "platform/platform.h"
#include "standin/cli/export_problems.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(ExportProblems, AFailedWriteIsNamedByNativePathsOnly) {
    const struct {
        const char *label;
        std::function<void(exporter::ExportJob &)> enter; // the entries of the run's error list
        std::vector<std::string> lines;                   // on stderr
    } rows[] = {
        {"a destination that could not be written",
         [](exporter::ExportJob &job) { exporter::addWriteError("Z:\\out\\images\\sky.tga", job); },
         {"zrhost: write failed: /out/images/sky.tga"}},
        {"a source that changed while it was copied",
         [](exporter::ExportJob &job) {
             exporter::addChangedSourceError("Z:\\out\\images\\sky.tga",
                                             "Z:\\shot\\images\\sky.tga", job);
         },
         {"zrhost: write failed: /out/images/sky.tga (its source changed while it was copied: "
          "/shot/images/sky.tga)"}},
        {"a changed source whose names hold parentheses",
         [](exporter::ExportJob &job) {
             exporter::addChangedSourceError("Z:\\out (2)\\images\\sky.tga",
                                             "Z:\\shot\\images (old)\\sky (1).tga", job);
         },
         {"zrhost: write failed: /out (2)/images/sky.tga (its source changed while it was copied: "
          "/shot/images (old)/sky (1).tga)"}},
        {"each failed write in the order of the log",
         [](exporter::ExportJob &job) {
             exporter::addChangedSourceError("Z:\\out\\objects\\box.zob",
                                             "Z:\\shot\\objects\\box.zob", job);
             exporter::addUnrelocatedReference("images/lost.tga", "Z:\\out\\scenes\\shot.zrs", job);
             exporter::addWriteError("Z:\\out\\logs\\plugins.log", job);
         },
         {"zrhost: write failed: /out/objects/box.zob (its source changed while it was copied: "
          "/shot/objects/box.zob)",
          "zrhost: write failed: /out/logs/plugins.log"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        testsupport::TempFolder folder;
        exporter::ExportJob job;
        row.enter(job);
        platform::TextWriter log;
        ASSERT_TRUE(log.open(folder.host("err_info.log")));
        exporter::writeErrorList(job, log);
        ASSERT_TRUE(log.close());

        std::ostringstream err;
        zrhost::printProblems({}, zrhost::failedWrites(folder.native("err_info.log").string()),
                              err);

        std::vector<std::string> lines;
        std::istringstream printed(err.str());
        for (std::string line; std::getline(printed, line);) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, row.lines);
    }
}

} // namespace
