/*
 * Writes colours straight into a surface's pixel array, which is stored row by row. fill and line
 * do their own clipping, frame is four lines, and the dashed highlight goes through plot.
 * Coordinates may lie outside the surface, since every write is preceded by a bounds test or a
 * clipped loop range. border and lineColour translate the host's codes into these drawings and
 * palette colours.
 */
#include "standin/toolkit/painter.h"

#include <algorithm>
#include <cstdlib>

#include "host/zr_panels.h"
#include "standin/toolkit/toolkit.h"

namespace standin::painter {

void plot(ZrSurface *surface, std::int32_t x, std::int32_t y, std::uint32_t colour) {
    // x needs its own test against the width: at width 100, x = 100 in row 0 would otherwise land
    // on the first pixel of row 1.
    if (surface == nullptr || surface->pixels == nullptr || x < 0 || y < 0 || x >= surface->width ||
        y >= surface->height) {
        return;
    }
    surface->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->width) +
                    static_cast<std::size_t>(x)] = colour;
}

void fill(ZrSurface *surface, const Box &box, std::uint32_t colour) {
    if (surface == nullptr || surface->pixels == nullptr) {
        return;
    }
    // The far edges are summed in 64 bits, as left + width can exceed 32. Left -5 and width 20 on
    // a surface 10 wide fill x from 0 to 9; a zero or negative size leaves the loops nothing to
    // do.
    const std::int64_t left = std::max<std::int64_t>(box.left, 0);
    const std::int64_t top = std::max<std::int64_t>(box.top, 0);
    const std::int64_t right =
        std::min<std::int64_t>(std::int64_t{box.left} + box.width, surface->width);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{box.top} + box.height, surface->height);
    for (std::int64_t y = top; y < bottom; ++y) {
        for (std::int64_t x = left; x < right; ++x) {
            surface->pixels[y * surface->width + x] = colour;
        }
    }
}

void line(ZrSurface *surface, std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
          std::uint32_t colour) {
    if (surface == nullptr || surface->pixels == nullptr) {
        return;
    }
    // Bresenham in 64 bits, so end points anywhere in the 32-bit range cannot overflow.
    std::int64_t x = x1;
    std::int64_t y = y1;
    const std::int64_t dx = std::llabs(std::int64_t{x2} - x1);
    // dy is held as a negative magnitude, so one error sum serves both axes. From (0,0) to (3,1),
    // dx = 3, dy = -1 and the error starts at 2; the pixels are (0,0), (1,0), (2,1) and (3,1).
    const std::int64_t dy = -std::llabs(std::int64_t{y2} - y1);
    const std::int64_t stepX = x1 < x2 ? 1 : -1;
    const std::int64_t stepY = y1 < y2 ? 1 : -1;
    std::int64_t error = dx + dy;
    for (;;) {
        // Pixels off the surface are skipped but the walk goes on, since the line may enter the
        // surface later.
        if (x >= 0 && y >= 0 && x < surface->width && y < surface->height) {
            surface->pixels[y * surface->width + x] = colour;
        }
        // Tested after the pixel is written, so the end point is included and equal ends give one
        // pixel.
        if (x == x2 && y == y2) {
            break;
        }
        // Taken once for both tests, so a diagonal step judges both axes by the same error.
        const std::int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += stepX;
        }
        if (twice <= dx) {
            error += dx;
            y += stepY;
        }
    }
}

void frame(ZrSurface *surface, const Box &box, std::uint32_t colour) {
    if (box.width <= 0 || box.height <= 0) {
        return;
    }
    // The last column inside the box: left 10 and width 5 give 14. An empty box has returned
    // already, as its right edge would fall left of its left one.
    const std::int32_t right = box.left + box.width - 1;
    const std::int32_t bottom = box.top + box.height - 1;
    line(surface, box.left, box.top, right, box.top, colour);
    line(surface, box.left, bottom, right, bottom, colour);
    line(surface, box.left, box.top, box.left, bottom, colour);
    line(surface, right, box.top, right, bottom, colour);
}

namespace {

// Only the part on the surface is walked, so a frame of any size costs at most its visible
// pixels.
void dashedFrame(ZrSurface *surface, const Box &box) {
    if (surface == nullptr || box.width <= 0 || box.height <= 0) {
        return;
    }
    const std::int64_t right = std::int64_t{box.left} + box.width - 1;
    const std::int64_t bottom = std::int64_t{box.top} + box.height - 1;
    const auto dash = [&](std::int64_t x, std::int64_t y) {
        // The colour is chosen from the pixel's own position, not from its distance along the
        // edge.
        plot(surface, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
             palette::highlightAt(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)));
    };
    const std::int64_t firstX = std::max<std::int64_t>(box.left, 0);
    const std::int64_t lastX = std::min<std::int64_t>(right, surface->width - 1);
    for (std::int64_t x = firstX; x <= lastX; ++x) {
        dash(x, box.top);
        // plot takes 32-bit coordinates, so an edge beyond that range is left out instead of being
        // narrowed to another row.
        if (bottom <= INT32_MAX) {
            dash(x, bottom);
        }
    }
    // The corners belong to the horizontal edges, so the sides start one row below the top and end
    // one above the bottom.
    const std::int64_t firstY = std::max<std::int64_t>(std::int64_t{box.top} + 1, 0);
    const std::int64_t lastY = std::min<std::int64_t>(bottom - 1, surface->height - 1);
    for (std::int64_t y = firstY; y <= lastY; ++y) {
        dash(box.left, y);
        if (right <= INT32_MAX) {
            dash(right, y);
        }
    }
}

} // namespace

void border(ZrSurface *surface, std::int32_t style, const Box &box) {
    switch (style) {
    case BORDER_SEPARATOR:
        // The box's height plays no part: the separator takes the rows top and top + 1.
        if (box.width > 0) {
            line(surface, box.left, box.top, box.left + box.width - 1, box.top, palette::SEPARATOR);
            line(surface, box.left, box.top + 1, box.left + box.width - 1, box.top + 1,
                 palette::FIELD);
        }
        break;
    case BORDER_GROUP: frame(surface, box, palette::GROUP_FRAME); break;
    case BORDER_HIGHLIGHT: dashedFrame(surface, box); break;
    default: break;
    }
}

std::uint32_t lineColour(std::int32_t colourCode) {
    switch (colourCode) {
    case COLOR_CONTROL_FRAME: return palette::CONTROL_FRAME;
    case COLOR_FIELD_FRAME: return palette::FIELD_FRAME;
    default: return palette::TAB_RULE;
    }
}

} // namespace standin::painter
