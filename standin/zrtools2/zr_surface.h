/*
 * A panel's drawing surface: what the third member of a PanelRecord points to. The headless
 * toolkit owns it; ORastBlitCopy copies rasters onto it. Plain C so that both sides of the
 * raster library's C boundary share one layout.
 */
#ifndef ZR_SURFACE_H
#define ZR_SURFACE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Row-major pixels, width * height of them, each packed 0x00RRGGBB (ZR_PACK_RGB). The pixels
 * are 0 while the surface has no area. */
typedef struct ZrSurface {
    int32_t width;
    int32_t height;
    uint32_t *pixels;
} ZrSurface;

#ifdef __cplusplus
}
#endif

#endif
