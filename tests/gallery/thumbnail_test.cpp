// Thumbnails: evaluated into a raster once while the panel is built and copied on every
// redraw; drawn pixel by pixel where there is no raster or no surface.
#include <functional>

#include "standin/zrtools2/zrtools2_test_hooks.h"
#include "tests/gallery/gallery_fixture.h"

namespace gallery_test {
namespace {

using standin::UserAction;

// The client records the (u, v) pairs asked of its first sample, so their order is checked as well
// as their values: x runs fastest, and pixel 65 must be (1/64, 1/64). The size is asserted first
// because the loop indexes without a bounds check.
TEST_F(GalleryTest, EvaluatesEveryPixelRowByRowInSinglePrecision) {
    play({UserAction::cancel()});
    show(nullptr, 1, 1);
    ASSERT_EQ(client.firstSampleUV.size(), static_cast<std::size_t>(PIXELS_PER_THUMBNAIL));
    // A power of two, so the step and its multiples up to 63/64 are exact in float and need no
    // tolerance.
    const float step = 1.0f / 64.0f;
    for (std::int32_t k = 0; k < PIXELS_PER_THUMBNAIL; ++k) {
        SCOPED_TRACE("pixel " + std::to_string(k));
        const auto [u, v] = client.firstSampleUV[static_cast<std::size_t>(k)];
        ASSERT_EQ(u, static_cast<float>(k % 64) * step);
        ASSERT_EQ(v, static_cast<float>(k / 64) * step);
    }
    EXPECT_EQ(client.firstSampleUV.back(), std::make_pair(63.0f / 64.0f, 63.0f / 64.0f));
}

TEST_F(GalleryTest, RedrawsCopyRastersAndEvaluateOnlyWithoutThem) {
    struct Case {
        const char *label;
        std::function<void(GalleryTest &)> arrange;
        std::int32_t evaluatedWhileBuilt; // per sample
        std::int32_t blitsPerDraw;
        std::size_t pixelsPerDraw;
    };
    // Without a raster nothing is evaluated in advance and the cost moves to the drawing: six
    // thumbnails' pixels per draw in place of six blits.
    const Case cases[] = {
        {"surface and rasters", [](GalleryTest &) {}, PIXELS_PER_THUMBNAIL, 6, 0},
        {"panel without surface",
         [](GalleryTest &t) { t.toolkit().createPanelsWithoutSurface(true); }, 0, 0,
         6 * PIXELS_PER_THUMBNAIL},
        {"rasters not made", [](GalleryTest &) { zrtools2FailEveryCreate(1); }, 0, 0,
         6 * PIXELS_PER_THUMBNAIL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        freshToolkit();
        zrtools2ResetHooks();
        client.log.clear();
        client.evaluations.clear();
        // Arranged after the reset and before show(), so that a case's settings are in force while
        // the panel is built.
        c.arrange(*this);
        // Drawn when it opens and at each of the two redraws.
        play({UserAction::redraw(), UserAction::redraw(), UserAction::confirm()});
        EXPECT_EQ(show(nullptr, 3, 2), -1);
        zrtools2FailEveryCreate(0);

        // One attempt for each sample of the 3 by 2 panel. The count is the same in the cases that
        // end up without a raster.
        EXPECT_EQ(zrtools2CreateCount(), 6);
        // With rasters a sample stays at its one evaluation per pixel; without them it is
        // evaluated anew in all three draws.
        const std::int32_t evaluatedWhileDrawn =
            c.pixelsPerDraw == 0 ? 0 : 3 * PIXELS_PER_THUMBNAIL;
        for (std::int32_t sample = 0; sample < 6; ++sample) {
            EXPECT_EQ(client.evaluations[sample], c.evaluatedWhileBuilt + evaluatedWhileDrawn)
                << "sample " << sample;
        }
        EXPECT_EQ(zrtools2BlitCount(), 3 * c.blitsPerDraw);
        EXPECT_EQ(panelCalls("drawRGBPixel").size(), 3 * c.pixelsPerDraw);
    }
}

TEST_F(GalleryTest, CopiedAndPixelDrawnThumbnailsShowTheSameColours) {
    zrtools2FailNthCreate(2); // the second sample has no raster
    play({UserAction::confirm()});
    show(nullptr, 2, 1);
    // The first sample was copied and the second drawn by pixel, so the loop below covers both
    // ways in one panel.
    EXPECT_EQ(zrtools2BlitCount(), 1);
    const standin::Picture &shown = galleryPanel().shown;
    for (std::int32_t sample = 0; sample < 2; ++sample) {
        SCOPED_TRACE("sample " + std::to_string(sample));
        const standin::Box field = areaOf(sample).field;
        for (std::int32_t y = 0; y < 64; ++y) {
            for (std::int32_t x = 0; x < 64; ++x) {
                ASSERT_EQ(shown.at(field.left + x, field.top + y),
                          RecordingClient::colourAt(sample, x, y))
                    << "at " << x << ", " << y;
            }
        }
    }
}

} // namespace
} // namespace gallery_test
