// How each kind of control looks on a panel surface: its field, frame, value and label.
#pragma once

#include "standin/toolkit/records.h"
#include "standin/zrtools2/zr_surface.h"

namespace standin {

// Paints the control in its current state: a hidden one clears its box to the background.
// Texts are clipped to the part of the control they belong to; an area's field is left to its
// draw handler, so no text ever lands on a thumbnail.
void paintControlLook(ZrSurface *surface, const ControlState &control);

} // namespace standin
