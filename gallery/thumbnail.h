// Thumbnails: a sample evaluated pixel by pixel into its raster once, then copied onto the
// panel on every redraw; evaluated again only where there is no raster or surface to use.
#pragma once

#include "gallery/gallery_records.h"

namespace gallery {

// Fills the sample's raster; does nothing without a raster or a panel surface.
void renderThumbnail(GallerySample *sample);

// Draws the sample into the field of its area control, with the selection highlight when it
// is the selected sample.
void drawThumbnail(ControlRecord *area, GallerySample *sample);

} // namespace gallery
