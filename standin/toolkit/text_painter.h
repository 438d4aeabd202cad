// Panel text, drawn in the panel font, clipped to a box so that it never leaves its control.
#pragma once

#include <cstdint>
#include <string_view>

#include "standin/toolkit/records.h"
#include "standin/zrtools2/zr_surface.h"

namespace standin::painter {

enum class Align { Left, Centre, Right };

// The text's width in pixels in the panel font; 0 when the font is not loaded.
std::int32_t textWidth(std::string_view text);

// Draws one line of text, vertically centred in the cell and aligned in it as asked; text
// wider than the cell starts at its left edge and is cut at its right one. Glyph edges are
// blended with what lies beneath. Nothing is drawn when the panel font is not loaded.
void text(ZrSurface *surface, std::string_view line, const Box &cell, Align align,
          std::uint32_t colour);

} // namespace standin::painter
