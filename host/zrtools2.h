/*
 * The host's raster library zrtools2: off-screen rasters that a module fills pixel by pixel
 * and copies onto a panel's drawing surface. Plain C; compiles as C99 and as C++20.
 */
#ifndef ZRTOOLS2_H
#define ZRTOOLS2_H

#include <stdint.h>

#include "zr_module.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ORaster ORaster;

/* The one colour packing of every caller: 0x00RRGGBB. */
#define ZR_PACK_RGB(r, g, b)                                                                       \
    ((((uint32_t)(r)&0xFFu) << 16) | (((uint32_t)(g)&0xFFu) << 8) | ((uint32_t)(b)&0xFFu))

/* A raster belongs to the caller from ORastCreate until it passes it to ORastDestroy. */
ZR_EXPORT ORaster *ORastCreate(int32_t width, int32_t height, int32_t flags);
ZR_EXPORT void DispDrawRGBPixel(ORaster *raster, uint32_t colour, int32_t x, int32_t y);
ZR_EXPORT void ORastBlitCopy(ORaster *raster, int32_t sourceX, int32_t sourceY, void *surface,
                             int32_t x, int32_t y, int32_t width, int32_t height);
ZR_EXPORT void ORastDestroy(ORaster *raster);

#ifdef __cplusplus
}
#endif

#endif
