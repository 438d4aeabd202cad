// Reading and writing control attributes of the export panel's controls.
#pragma once

#include "exporter/core/export_job.h"
#include "host/zr_panels.h"
#include "panelkit/control_values.h"

namespace exporter {

using panelkit::readInteger;
using panelkit::readPixels;
using panelkit::readText;
using panelkit::writeInteger;

// Sets the control's text; none shows as the empty text.
void writeText(ControlRecord *control, const Text &text);

} // namespace exporter
