// The Help and About panels of the main export panel's buttons, each a modal panel of fixed
// lines. Both are event handlers whose user data is the run's GlobalLookup.
#pragma once

#include <cstdint>

#include "host/zr_module.h"
#include "host/zr_panels.h"

namespace exporter {

// Both return 0.
std::int32_t showHelpPanel(ControlRecord *control, GlobalLookup lookup);
std::int32_t showAboutPanel(ControlRecord *control, GlobalLookup lookup);

} // namespace exporter
