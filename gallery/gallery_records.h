// The gallery's records of one run: one GallerySample per thumbnail and the GalleryPanelState
// that they share. Plain records whose member order is fixed; the toolkit hands their
// addresses back to the handlers as user data.
#pragma once

#include <cstdint>

#include "host/zr_gallery.h"
#include "host/zr_panels.h"
#include "host/zrtools2.h"

namespace gallery {

// Thumbnails are this many pixels wide and high: area, sample and raster alike.
inline constexpr std::int32_t THUMBNAIL_SIZE = 64;

struct GalleryPanelState;

struct GallerySample {
    std::int32_t index;
    std::int32_t width;
    std::int32_t height;
    void *data;          // the sample's data block inside the run's sample memory
    ControlRecord *area; // its "AreaControl"
    ORaster *raster;     // off-screen copy of the thumbnail; null when none was made
    const GalleryRequest *request;
    GalleryPanelState *panelState;
};

struct GalleryPanelState {
    ControlRecord *infoControl;
    ControlRecord *listBox;
    ControlRecord *tabControl; // null on a single page
    std::int32_t rows;
    std::int32_t columns;
    std::int32_t tabCount;
    const PanelServices *panelServices;
    const DrawServices *drawServices;
    void *surface; // the panel's drawing surface, read once after createPanel; null when none
};

} // namespace gallery
