/*
 * Turns a sample's colour function into pixels, either in its raster or straight on the panel.
 * Both routes run through evaluatePixels, so they show the same colours. renderThumbnail has to
 * run before drawThumbnail copies the raster, since drawThumbnail never fills it.
 */
#include "gallery/thumbnail.h"

#include "gallery/control_values.h"
#include "gallery/module_state.h"

namespace gallery {
namespace {

struct Colour {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
};

// Calls the client's evaluateSample for every pixel, rows outer, u and v in single precision
// so that every caller sees the same values, and hands each colour to plot(x, y, colour).
template <typename Plot> void evaluatePixels(const GallerySample &sample, Plot plot) {
    // Samples are taken at each pixel's left and top edge: a width of 4 gives u = 0, 0.25, 0.5,
    // 0.75.
    const float xStep = 1.0f / static_cast<float>(sample.width);
    const float yStep = 1.0f / static_cast<float>(sample.height);
    for (std::int32_t y = 0; y < sample.height; ++y) {
        const float v = static_cast<float>(y) * yStep;
        for (std::int32_t x = 0; x < sample.width; ++x) {
            const float u = static_cast<float>(x) * xStep;
            // Reset for each pixel, so a callback that writes nothing leaves black, not the
            // previous pixel's colour.
            unsigned char colour[3] = {0, 0, 0};
            sample.request->evaluateSample(sample.data, u, v, colour);
            plot(x, y, Colour{colour[0], colour[1], colour[2]});
        }
    }
}

} // namespace

void renderThumbnail(GallerySample *sample) {
    // The same two conditions select the copy in drawThumbnail; without both, the raster would not
    // be shown.
    if (sample->panelState->surface == nullptr || sample->raster == nullptr) {
        return;
    }
    ORaster *raster = sample->raster;
    evaluatePixels(*sample, [raster](std::int32_t x, std::int32_t y, Colour colour) {
        DispDrawRGBPixel(raster, ZR_PACK_RGB(colour.red, colour.green, colour.blue), x, y);
    });
}

void drawThumbnail(ControlRecord *area, GallerySample *sample) {
    auto *panel = reinterpret_cast<PanelRecord *>(readInteger(area, CA_PANEL));
    const std::int32_t left = readPixels(area, CA_FIELD_LEFT);
    const std::int32_t top = readPixels(area, CA_FIELD_TOP);
    const GalleryPanelState &state = *sample->panelState;
    const DrawServices &draw = *state.drawServices;

    if (state.surface != nullptr && sample->raster != nullptr) {
        ORastBlitCopy(sample->raster, 0, 0, state.surface, left, top, sample->width,
                      sample->height);
    } else {
        // Pixel coordinates are relative to the sample, so the field's corner is added here.
        evaluatePixels(*sample, [&](std::int32_t x, std::int32_t y, Colour colour) {
            draw.drawRGBPixel(panel, colour.red, colour.green, colour.blue, left + x, top + y);
        });
    }
    // Drawn after the pixels, which would otherwise cover it. The border sits one pixel inside: an
    // 80-pixel-wide sample gets one 78 wide.
    if (moduleState().selectedIndex == sample->index) {
        draw.drawBorder(panel, BORDER_HIGHLIGHT, left + 1, top + 1, sample->width - 2,
                        sample->height - 2);
    }
}

} // namespace gallery
