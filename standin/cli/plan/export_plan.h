// What an export would do, from the exporter's own dry run (linked into zrhost, not loaded),
// with nothing written: the folders the panel would derive from the profile and the command
// line, every listed file with its final destination, and the exported scene's final name.
// list shows it.
#pragma once

#include <optional>
#include <string>

#include "exporter/driver/dry_run.h"
#include "standin/host/host.h"
#include "standin/scene/scene.h"
#include "standin/toolkit/toolkit.h"

namespace zrhost {

struct PlanFolders {
    std::string content; // native
    std::string temp;    // native
    std::optional<std::string> install;
    std::optional<std::string> exportFolder; // --to; the profile's when none
    std::string project;                     // as typed; empty for none
};

// One planning run: a host of its own holding the scene, and the exporter's own dry run on it.
class PlannedExport {
public:
    PlannedExport() = default;
    PlannedExport(const PlannedExport &) = delete;
    PlannedExport &operator=(const PlannedExport &) = delete;

    // Nothing when the plan was made; else why not: the scene cannot be prepared, or no export
    // folder is known.
    std::optional<std::string> plan(standin::Scene scene, const PlanFolders &folders);

    const exporter::ExportJob &job() const { return dryRun_.job(); }
    exporter::ExportJob &job() { return dryRun_.job(); }
    standin::Host &host() { return host_; }

private:
    standin::Toolkit toolkit_;
    standin::Host host_;
    exporter::DryRun dryRun_;
};

} // namespace zrhost
