// What an export of the host's scene would do, with nothing written: the job prepared as an
// activation prepares it, the profile read, the export folder and the project name taken as
// the panel takes them when the user confirms, then the plan the export itself makes. zrhost
// list shows it; nothing in the module's C entry changes for it.
#pragma once

#include <optional>
#include <string>

#include "exporter/core/export_job.h"
#include "exporter/scan/destination_plan.h"
#include "host/zr_module.h"

namespace exporter {

class DryRun {
public:
    DryRun() = default;
    DryRun(const DryRun &) = delete;
    DryRun &operator=(const DryRun &) = delete;
    // Releases the job and the module's state, as the end of an activation does.
    ~DryRun();

    // exportFolder is a host path; none takes the profile's. Nothing when the plan was made,
    // else why not.
    std::optional<std::string> plan(GlobalLookup lookup,
                                    const std::optional<std::string> &exportFolder,
                                    const std::string &project);

    const ExportJob &job() const { return job_; }
    ExportJob &job() { return job_; }

private:
    ExportJob job_;
};

} // namespace exporter
