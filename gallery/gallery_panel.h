// The gallery panel of one call: built around the samples, run modally, then cleaned up.
#pragma once

#include <cstdint>

#include "gallery/sample_memory.h"
#include "host/zr_gallery.h"
#include "host/zr_panels.h"

namespace gallery {

struct GalleryLayout {
    const char *const *tabNames; // shown as tabs when tabCount is more than 1
    std::int32_t tabCount;
    std::int32_t rows;
    std::int32_t columns;
};

// Takes the panel over: adds the controls, has the client generate every sample and renders
// its thumbnail, opens the panel and destroys every raster and then the panel on every path.
// The index of the sample picked on confirmation, its block copied to the client; else -1.
std::int32_t runGalleryPanel(const PanelServices *services, PanelRecord *panel,
                             const GalleryRequest *request, const GalleryLayout &layout,
                             SampleMemory &memory);

} // namespace gallery
