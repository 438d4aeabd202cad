// Helpers that measure, move and frame panel controls through the panel toolkit. Every move
// sets CA_LEFT first and then CA_TOP, writing back the unchanged one as it was read.
#pragma once

#include <cstdint>

#include "host/zr_panels.h"

namespace panelkit {

std::int32_t widestLabel(const PanelServices *services, PanelRecord *panel);
std::int32_t widestControl(const PanelServices *services, PanelRecord *panel);
void centerInWidth(std::int32_t width, ControlRecord *control);
void alignLabelColumn(std::int32_t column, ControlRecord *control);
void placeBelow(ControlRecord *above, ControlRecord *control);
void placeInRow(ControlRecord *first, ControlRecord *second, ControlRecord *third = nullptr,
                ControlRecord *fourth = nullptr, ControlRecord *fifth = nullptr,
                ControlRecord *sixth = nullptr);
void frameControls(ControlRecord *first, ControlRecord *second = nullptr,
                   ControlRecord *third = nullptr, ControlRecord *fourth = nullptr,
                   ControlRecord *fifth = nullptr, ControlRecord *sixth = nullptr);
void outlineControl(ControlRecord *control);
void outlineAllControls(const PanelServices *services, PanelRecord *panel);

} // namespace panelkit
