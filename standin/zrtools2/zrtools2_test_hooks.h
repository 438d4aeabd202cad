/*
 * Test hooks of the stand-in raster library: planned failures of ORastCreate and counters of
 * what callers did. Process-wide; a test resets them before use.
 */
#ifndef ZRTOOLS2_TEST_HOOKS_H
#define ZRTOOLS2_TEST_HOOKS_H

#include <stdint.h>

#include "host/zrtools2.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets the counters and every planned failure. */
ZR_EXPORT void zrtools2ResetHooks(void);

/* The nth ORastCreate call from now on (1 is the next one) returns 0; 0 plans no failure. */
ZR_EXPORT void zrtools2FailNthCreate(int32_t nth);

/* While on is nonzero, every ORastCreate returns 0. */
ZR_EXPORT void zrtools2FailEveryCreate(int32_t on);

/* ORastCreate calls since the last reset, failed ones included. */
ZR_EXPORT int32_t zrtools2CreateCount(void);

/* ORastBlitCopy calls since the last reset, also those that copied nothing. */
ZR_EXPORT int32_t zrtools2BlitCount(void);

/* Rasters created and not yet destroyed (not reset: a raster outlives a reset). */
ZR_EXPORT int32_t zrtools2LiveRasters(void);

/* The raster's pixel at (x, y), 0x00RRGGBB; 0 outside the raster or for a null raster. */
ZR_EXPORT uint32_t zrtools2RasterPixel(const ORaster *raster, int32_t x, int32_t y);

#ifdef __cplusplus
}
#endif

#endif
