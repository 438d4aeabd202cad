// The plug-ins a scene uses, found as the export finds them: by rewriting a saved copy of the
// scene, here one that lives and dies in a scratch folder.
#pragma once

#include <string_view>

#include "host/zr_module.h"

namespace exporter {

struct ExportJob;

// Saves the host's scene into scratchFolder, rewrites it there against the job's object and
// image sets (which fills job.plugins) and removes both files. False when the copy could
// not be saved or read back.
bool collectScenePlugins(const HostLocal *hostLocal, std::string_view scratchFolder,
                         ExportJob &job);

} // namespace exporter
