// Reading and writing control attributes through the toolkit's ControlValue records.
#pragma once

#include <cstdint>
#include <string>

#include "exporter/core/export_job.h"
#include "host/zr_panels.h"

namespace exporter {

intptr_t readInteger(ControlRecord *control, std::int32_t code);
std::int32_t readPixels(ControlRecord *control, std::int32_t code);
void writeInteger(ControlRecord *control, std::int32_t code, intptr_t number);
// Sets the control's text; none shows as the empty text.
void writeText(ControlRecord *control, const Text &text);
// The control's text, read through a 512-byte buffer.
std::string readText(ControlRecord *control);

} // namespace exporter
