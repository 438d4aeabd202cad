/*
 * Checks the raster calls (create, draw a pixel, blit, destroy) and the PNG written of a shown
 * panel. Rasters are blitted either to a panel's surface, which is read back as a picture, or to a
 * hand-made surface over a plain vector. Counters and planned failures are state outside the test
 * objects, so the fixture resets them before each test and expects no live raster after it. The
 * PNG test draws on a panel during its opening, writes the window to a temporary file and reads it
 * back with libpng.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "host/zrtools2.h"
#include "standin/toolkit/toolkit.h"
#include "standin/toolkit/window_frame.h"
#include "standin/zrtools2/zr_surface.h"
#include "standin/zrtools2/zrtools2_test_hooks.h"
#include "tests/standin/toolkit/panel_calls.h"

namespace {

using namespace toolkit_test;
using standin::Picture;
using standin::Toolkit;

// The cast keeps the low eight bits: at (63, 63) red is 315, stored as 59. At (5, 7) the three
// functions give 27, 28 and 2.
std::uint8_t red(std::int32_t x, std::int32_t y) { return static_cast<std::uint8_t>(x * 4 + y); }
std::uint8_t green(std::int32_t, std::int32_t y) { return static_cast<std::uint8_t>(y * 4); }
std::uint8_t blue(std::int32_t x, std::int32_t y) { return static_cast<std::uint8_t>(x ^ y); }

// A panel draw handler that leaves marks the picture must keep.
void paintMarks(PanelRecord *panel, void *) {
    const DrawServices *draw = Toolkit::current()->services()->drawServices;
    draw->drawRGBPixel(panel, 10, 20, 30, 1, 2);
    draw->drawLine(panel, COLOR_TAB_RULE, 0, 5, 20, 5);
}

class RasterLibrary : public ::testing::Test {
protected:
    void SetUp() override { zrtools2ResetHooks(); }
    // A test has to destroy every raster it got before its body ends, or it fails here.
    void TearDown() override { EXPECT_EQ(zrtools2LiveRasters(), 0); }

    Toolkit toolkit;
    // Must stay below toolkit: members are initialised in declaration order, and this one calls
    // into it.
    const PanelServices *services = toolkit.services();

    // A panel whose surface shows one 64 x 64 area; returns the area's field corner.
    PanelRecord *panelWithArea(const char *title, std::int32_t &left, std::int32_t &top) {
        PanelRecord *panel = services->createPanel(title, nullptr);
        const ControlDesc desc = areaDesc(64, 64);
        ControlRecord *area = services->addControl(panel, ZR_AREA_CONTROL, &desc, "");
        area->drawControl(area, DM_NORMAL); // sizes the surface
        left = static_cast<std::int32_t>(getInt(area, CA_FIELD_LEFT));
        top = static_cast<std::int32_t>(getInt(area, CA_FIELD_TOP));
        return panel;
    }
};

TEST_F(RasterLibrary, BlittedRasterShowsTheColoursOfTheSamePixelsDrawnOneByOne) {
    std::int32_t left = 0, top = 0;
    PanelRecord *blitted = panelWithArea("Blitted", left, top);
    // This overwrites left and top. Both panels are built alike, so one corner serves for both.
    PanelRecord *drawn = panelWithArea("Drawn", left, top);

    ORaster *raster = ORastCreate(64, 64, 0);
    ASSERT_NE(raster, nullptr);
    for (std::int32_t y = 0; y < 64; ++y) {
        for (std::int32_t x = 0; x < 64; ++x) {
            DispDrawRGBPixel(raster, ZR_PACK_RGB(red(x, y), green(x, y), blue(x, y)), x, y);
            services->drawServices->drawRGBPixel(drawn, red(x, y), green(x, y), blue(x, y),
                                                 left + x, top + y);
        }
    }
    // The order is source corner, surface, target corner, size. The raster is destroyed before the
    // pictures are taken, so the colours must be in the surface by then.
    ORastBlitCopy(raster, 0, 0, blitted->surface, left, top, 64, 64);
    ORastDestroy(raster);

    const Picture fromRaster = toolkit.surfacePicture(0);
    const Picture fromPixels = toolkit.surfacePicture(1);
    // Two empty pictures would compare equal, so that is ruled out first.
    ASSERT_FALSE(fromRaster.empty());
    EXPECT_EQ(fromRaster.width, fromPixels.width);
    EXPECT_EQ(fromRaster.pixels, fromPixels.pixels);
    EXPECT_EQ(fromRaster.at(left + 5, top + 7), ZR_PACK_RGB(red(5, 7), green(5, 7), blue(5, 7)));
    EXPECT_EQ(zrtools2BlitCount(), 1);
}

TEST_F(RasterLibrary, BlitCopiesOnlyWhatLiesInsideBothRasterAndSurface) {
    ZrSurface surface{};
    // The surface borrows this memory, so the vector is refilled in place below; a reallocation
    // would leave surface.pixels dangling.
    std::vector<std::uint32_t> pixels(6 * 4, 0);
    surface.width = 6;
    surface.height = 4;
    surface.pixels = pixels.data();
    ORaster *raster = ORastCreate(3, 3, 0);
    for (std::int32_t y = 0; y < 3; ++y) {
        for (std::int32_t x = 0; x < 3; ++x) {
            DispDrawRGBPixel(raster, static_cast<std::uint32_t>(10 * y + x + 1), x, y);
        }
    }
    DispDrawRGBPixel(raster, 0xFFFFFF, 3, 0); // outside the raster: ignored
    struct Row {
        const char *trace;
        std::int32_t sourceX, sourceY, x, y, width, height;
        std::vector<std::uint32_t> expected; // 6 x 4, row by row
    };
    // The raster holds 1, 2, 3, then 11, 12, 13, then 21, 22, 23. With a negative target the copy
    // starts at (-2, -2), so source pixel (2, 2), value 23, lands at (0, 0). From source (2, 1)
    // one column and two rows are left: 13 and 23. In the far row 2147483600 + 64 exceeds a signed
    // 32-bit number, so clipping must not rest on that sum.
    const Row rows[] = {
        {"inside", 0, 0, 1, 1, 2, 2, {0, 0,  0,  0, 0, 0, 0, 1, 2, 0, 0, 0,
                                      0, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"past the surface corner", 0, 0, 4, 2, 3, 3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,
                                                       0, 0, 0, 0, 1, 2, 0, 0, 0, 0, 11, 12}},
        {"source offset past the raster", 2, 1, 0, 0, 5, 5, {13, 0, 0, 0, 0, 0, 23, 0, 0, 0, 0, 0,
                                                             0,  0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0}},
        {"negative target", 0, 0, -2, -2, 3, 3, {23, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"far away", 0, 0, 2147483600, 5, 64, 64, std::vector<std::uint32_t>(24, 0)},
        {"negative size", 0, 0, 0, 0, -3, 2, std::vector<std::uint32_t>(24, 0)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.trace);
        std::fill(pixels.begin(), pixels.end(), 0);
        ORastBlitCopy(raster, row.sourceX, row.sourceY, &surface, row.x, row.y, row.width,
                      row.height);
        EXPECT_EQ(pixels, row.expected);
    }
    ORastBlitCopy(nullptr, 0, 0, &surface, 0, 0, 3, 3);
    ORastBlitCopy(raster, 0, 0, nullptr, 0, 0, 3, 3);
    // Six table rows and two calls with a null argument make 8: calls count even when they copy
    // nothing.
    EXPECT_EQ(zrtools2BlitCount(), 8);
    ORastDestroy(raster);
}

TEST_F(RasterLibrary, CreationFailsWhenPlannedOrForAnEmptySize) {
    zrtools2FailNthCreate(2);
    ORaster *first = ORastCreate(4, 4, 0);
    ORaster *second = ORastCreate(4, 4, 0);
    ORaster *third = ORastCreate(4, 4, 0);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(second, nullptr);
    EXPECT_NE(third, nullptr);
    zrtools2FailEveryCreate(1);
    EXPECT_EQ(ORastCreate(4, 4, 0), nullptr);
    zrtools2FailEveryCreate(0);
    EXPECT_EQ(ORastCreate(0, 4, 0), nullptr);
    EXPECT_EQ(ORastCreate(4, -1, 0), nullptr);
    // Three calls, one under the standing failure and two with a bad size make 6, so refused
    // creations count too. First and third are the two still live.
    EXPECT_EQ(zrtools2CreateCount(), 6);
    EXPECT_EQ(zrtools2LiveRasters(), 2);
    EXPECT_EQ(zrtools2RasterPixel(first, 0, 0), 0u);
    ORastDestroy(first);
    ORastDestroy(third);
    ORastDestroy(nullptr);
}

TEST_F(RasterLibrary, ShownPanelIsWrittenAsAPngThatReadsBackPixelForPixel) {
    std::int32_t left = 0, top = 0;
    PanelRecord *panel = panelWithArea("Shot", left, top);
    const auto path = (std::filesystem::temp_directory_path() /
                       ("toolkit_shot_" + std::to_string(::getpid()) + ".png"))
                          .string();
    EXPECT_EQ(toolkit.writeShownPng(0, path), "nothing to draw"); // not shown yet
    services->setPanelAttr(panel, PA_DRAW_HANDLER, reinterpret_cast<void *>(&paintMarks));
    ASSERT_NE(services->openPanel(panel, OPEN_FLAGS_NOTE), 0);
    const Picture &shown = toolkit.panel(std::size_t{0}).shown;
    ASSERT_EQ(shown.at(1, 2), ZR_PACK_RGB(10, 20, 30));
    ASSERT_EQ(toolkit.writeShownPng(0, path), "");

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0);
    // The format must be set between the two calls, because PNG_IMAGE_SIZE and the finishing read
    // depend on it. Three bytes a pixel and a row stride of 0 put pixel i at byte 3 * i.
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0);
    // Removed before the comparisons, whose ASSERTs leave the test at the first mismatch.
    std::remove(path.c_str());
    // The file holds the window: the panel's surface with the host's button row under it.
    const Picture window = toolkit.shownWindow(0);
    ASSERT_EQ(static_cast<std::int32_t>(image.width), window.width);
    ASSERT_EQ(static_cast<std::int32_t>(image.height), window.height);
    for (std::size_t i = 0; i < window.pixels.size(); ++i) {
        const std::uint32_t read = ZR_PACK_RGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
        ASSERT_EQ(read, window.pixels[i]) << "pixel " << i;
    }
    // Buttons may widen the window, while its height grows by exactly one row. The surface keeps
    // the top left corner, so both sides use the same coordinates.
    ASSERT_GE(window.width, shown.width);
    ASSERT_EQ(window.height, shown.height + standin::window::BUTTON_ROW_HEIGHT);
    for (std::int32_t y = 0; y < shown.height; ++y) {
        for (std::int32_t x = 0; x < shown.width; ++x) {
            ASSERT_EQ(window.at(x, y), shown.at(x, y)) << x << "," << y;
        }
    }
    services->destroyPanel(panel);
}

} // namespace
