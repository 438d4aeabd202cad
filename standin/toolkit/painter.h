// Pixel drawing on a panel surface, clipped to it. A null surface draws nothing.
#pragma once

#include <cstdint>

#include "standin/toolkit/records.h"
#include "standin/zrtools2/zr_surface.h"

namespace standin::painter {

void plot(ZrSurface *surface, std::int32_t x, std::int32_t y, std::uint32_t colour);
void fill(ZrSurface *surface, const Box &box, std::uint32_t colour);
// Both end points included.
void line(ZrSurface *surface, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
          std::uint32_t colour);
// One pixel wide, inside the box.
void frame(ZrSurface *surface, const Box &box, std::uint32_t colour);
// drawBorder's styles: 0 a separator line along the top edge (a shadow line and a light line
// below it), 1 a group frame, 3 a selection highlight frame; other styles draw nothing.
void border(ZrSurface *surface, std::int32_t style, const Box &box);
// The colour behind a COLOR_* code; unknown codes draw like the tab rule.
std::uint32_t lineColour(std::int32_t colourCode);

} // namespace standin::painter
