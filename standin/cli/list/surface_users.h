// Which objects name an image on their surfaces, resolved by the exporter's own rule, so that a
// listed image (each frame of a sequence too) can say which objects bring it into the export.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "exporter/core/export_job.h"
#include "standin/scene/scene.h"

namespace zrhost {

// For each image source the plan lists (native), the native sources of the objects whose
// surfaces name it, each once, in scene order. Images no surface names are absent.
std::map<std::string, std::vector<std::string>> surfaceUsers(const exporter::ExportJob &plan,
                                                             const standin::Scene &scene);

} // namespace zrhost
