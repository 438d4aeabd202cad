// The exporter's activation: one complete export run of the scene loaded in the host.
#pragma once

#include <cstdint>

#include "host/zr_module.h"

namespace exporter {

struct ExportJob;

// Returns 0 on every path.
std::int32_t activateExporter(std::int32_t version, GlobalLookup lookup, void *hostLocal,
                              void *serverData);

// The first line of the notice a run with errors ends with; its second line points at
// err_info.log.
inline constexpr const char *FAILED_RUN_NOTICE = "An error (or errors) occurred during execution";

enum class RunOutcome {
    Succeeded,   // the panel ended with OK and no error entry was added
    PanelFailed, // cancelled, or the panel could not be built (it has told the user)
    Failed,      // the run went through with error entries
    Stopped,     // a folder led out of the export folder: nothing was written (it told the user)
};

// The phases after a successful preparation: profile load, panel, profile save, file lists,
// export. The job keeps what they leave; the activation releases it and reports the outcome.
RunOutcome runExportPhases(GlobalLookup lookup, const HostLocal *hostLocal, ExportJob &job);

} // namespace exporter
