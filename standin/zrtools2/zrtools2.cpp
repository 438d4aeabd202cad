// Off-screen rasters of the stand-in host: a module fills one pixel by pixel and copies it
// onto a panel's surface in one call. Each entry runs guarded: nothing thrown reaches the
// module.
#include "host/zrtools2.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "panelkit/entry_guard.h"
#include "standin/zrtools2/zr_surface.h"
#include "standin/zrtools2/zrtools2_test_hooks.h"

// Pixel (x, y) sits at index y * width + x. ORastCreate sizes the vector to width * height and
// refuses sides of zero or less, so an x and y that pass inside() always give a valid index.
struct ORaster {
    std::int32_t width;
    std::int32_t height;
    std::vector<std::uint32_t> pixels;
};

namespace {

// failAt is an absolute creation number compared with createCount, not a countdown, so the two
// have to be reset together.
struct Hooks {
    std::int32_t createCount = 0;
    std::int32_t blitCount = 0;
    std::int32_t liveRasters = 0;
    std::int32_t failAt = 0; // creation number that fails, 0 for none
    bool failEvery = false;
};

Hooks hooks;

// The lower bounds are tested as well because the callers cast x and y to unsigned afterwards; -1
// would turn into a huge index.
bool inside(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    return x >= 0 && y >= 0 && x < width && y < height;
}

} // namespace

extern "C" {

ORaster *ORastCreate(std::int32_t width, std::int32_t height, std::int32_t) {
    // Counted ahead of the checks, so a call refused for its size also uses up a number that a
    // planned failure may name.
    ++hooks.createCount;
    if (hooks.failEvery || hooks.createCount == hooks.failAt) {
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    return panelkit::guardEntry(nullptr, [&] {
        // Both sides are widened before the product: 70000 by 70000 is 4,900,000,000, which a
        // 64-bit size_t holds and 32 bits do not.
        const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
        auto *raster = new ORaster{width, height, std::vector<std::uint32_t>(count, 0)};
        // Comes after the allocations, so a throw from either leaves the live count as it was.
        ++hooks.liveRasters;
        return raster;
    });
}

void DispDrawRGBPixel(ORaster *raster, std::uint32_t colour, std::int32_t x, std::int32_t y) {
    panelkit::guardEntry([&] {
        if (raster == nullptr || !inside(x, y, raster->width, raster->height)) {
            return;
        }
        // The mask keeps the top byte 0, as the surface's pixel layout asks: 0xFF102030 is stored
        // as 0x00102030.
        raster->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(raster->width) +
                       static_cast<std::size_t>(x)] = colour & 0xFFFFFFu;
    });
}

void ORastBlitCopy(ORaster *raster, std::int32_t sourceX, std::int32_t sourceY, void *surface,
                   std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
    panelkit::guardEntry([&] {
        ++hooks.blitCount;
        auto *target = static_cast<ZrSurface *>(surface);
        if (raster == nullptr || target == nullptr || target->pixels == nullptr) {
            return;
        }
        // Only the rows and columns inside both the raster and the surface are visited; 64-bit
        // arithmetic keeps offsets near the 32-bit limits from wrapping.
        const auto first = [](std::int64_t from, std::int64_t to) {
            return std::max<std::int64_t>({0, -from, -to});
        };
        const auto last = [](std::int64_t count, std::int64_t from, std::int64_t fromSize,
                             std::int64_t to, std::int64_t toSize) {
            return std::min<std::int64_t>({count, fromSize - from, toSize - to});
        };
        // With x = -3, sourceX = 0, width 10, a raster 8 wide and a surface 5 wide, columns run
        // from 3 to min(10, 8, 8) = 8, so raster columns 3 to 7 land on surface columns 0 to 4.
        // When nothing overlaps, the end is not above the start and the loops do not run.
        const std::int64_t rowEnd = last(height, sourceY, raster->height, y, target->height);
        const std::int64_t columnEnd = last(width, sourceX, raster->width, x, target->width);
        for (std::int64_t row = first(sourceY, y); row < rowEnd; ++row) {
            for (std::int64_t column = first(sourceX, x); column < columnEnd; ++column) {
                target->pixels[(y + row) * target->width + (x + column)] =
                    raster->pixels[static_cast<std::size_t>((sourceY + row) * raster->width +
                                                            (sourceX + column))];
            }
        }
    });
}

void ORastDestroy(ORaster *raster) {
    panelkit::guardEntry([&] {
        if (raster == nullptr) {
            return;
        }
        --hooks.liveRasters;
        delete raster;
    });
}

void zrtools2ResetHooks(void) {
    // liveRasters is left out: zeroing it while a raster exists would take it to -1 at that
    // raster's ORastDestroy.
    hooks.createCount = 0;
    hooks.blitCount = 0;
    hooks.failAt = 0;
    hooks.failEvery = false;
}

void zrtools2FailNthCreate(std::int32_t nth) {
    // After 5 creations, nth = 2 stores 7. A stored 0 never matches, since createCount is already
    // at least 1 when ORastCreate compares them.
    hooks.failAt = nth > 0 ? hooks.createCount + nth : 0;
}

void zrtools2FailEveryCreate(std::int32_t on) { hooks.failEvery = on != 0; }

std::int32_t zrtools2CreateCount(void) { return hooks.createCount; }

std::int32_t zrtools2BlitCount(void) { return hooks.blitCount; }

std::int32_t zrtools2LiveRasters(void) { return hooks.liveRasters; }

std::uint32_t zrtools2RasterPixel(const ORaster *raster, std::int32_t x, std::int32_t y) {
    if (raster == nullptr || !inside(x, y, raster->width, raster->height)) {
        return 0;
    }
    return raster->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(raster->width) +
                          static_cast<std::size_t>(x)];
}

} // extern "C"
