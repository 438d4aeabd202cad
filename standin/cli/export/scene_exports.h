// Several scenes exported in one run of zrhost export: each under a heading of its own, then
// the run's total; the run's status is its worst scene's.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "standin/cli/export/export_summary.h"
#include "standin/cli/zrhost.h"

namespace zrhost {

struct SceneOutcome {
    int status = EXIT_SUCCEEDED;
    std::optional<ExportSummary> summary; // none when the scene's run ended before one
};

// Exports the scenes in turn through exportScene(index, files the scenes before it wrote), each
// under a heading line; a scene that was cancelled, or refused as a usage error, stops the rest
// and gives the status. Otherwise a total line follows, and the status is 1 when any scene
// failed, else 0. With json, out holds one array of the scenes' documents instead, without
// headings and total.
int exportEachScene(const std::vector<std::string> &scenePaths,
                    const std::function<SceneOutcome(std::size_t, int)> &exportScene,
                    const std::string &exportFolder, bool json, std::ostream &out);

} // namespace zrhost
