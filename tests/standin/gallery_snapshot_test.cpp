// What `zrhost gallery --snapshot` shows: the page the pick lies on, with the pick highlighted.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "examples/gallery_client/swatch.h"
#include "host/zrtools2.h"
#include "standin/cli/zrhost.h"
#include "standin/toolkit/toolkit.h"
#include "tests/standin/png_image.h"
#include "tests/support/temp_folder.h"

namespace {

using standin_test::Image;
using standin_test::readPng;
using testsupport::TempFolder;

// Whether the 64 by 64 thumbnail at (left, top) shows the demo client's swatch of that index,
// leaving out the outermost two pixels where a highlight border may lie.
bool showsSwatch(const Image &image, std::int32_t left, std::int32_t top, std::int32_t index) {
    if (left < 0 || top < 0 || left + 64 > image.width || top + 64 > image.height) {
        return false;
    }
    gallery_client::Swatch swatch{};
    gallery_client::makeSwatch(swatch, index);
    for (std::int32_t y = 2; y < 62; ++y) {
        for (std::int32_t x = 2; x < 62; ++x) {
            unsigned char colour[3] = {0, 0, 0};
            gallery_client::swatchColour(swatch, static_cast<float>(x) / 64.0f,
                                         static_cast<float>(y) / 64.0f, colour);
            if (image.at(left + x, top + y) != ZR_PACK_RGB(colour[0], colour[1], colour[2])) {
                return false;
            }
        }
    }
    return true;
}

TEST(GallerySnapshot, ShowsThePicksPageWithThePickHighlighted) {
    TempFolder folder;
    const std::string png = folder.native("gallery.png");
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(zrhost::run({"gallery", "--tabs", "3", "--rows", "2", "--columns", "4", "--pick",
                           "20", "--snapshot", png},
                          {out, err}),
              zrhost::EXIT_SUCCEEDED)
        << err.str();
    EXPECT_EQ(out.str(), "Picked 20: Swatch 20\n");
    const Image image = readPng(png);
    ASSERT_GT(image.width, 0);

    // The highlight is one frame of 62 by 62 pixels, one pixel inside the picked thumbnail, in
    // dashes of its two colours.
    namespace palette = standin::palette;
    std::int32_t left = image.width, top = image.height, right = -1, bottom = -1, count = 0;
    std::int32_t dark = 0;
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            const std::uint32_t colour = image.at(x, y);
            if (colour == palette::HIGHLIGHT_DARK || colour == palette::HIGHLIGHT_LIGHT) {
                ASSERT_EQ(colour, palette::highlightAt(x, y)) << x << "," << y;
                dark += colour == palette::HIGHLIGHT_DARK ? 1 : 0;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
                ++count;
            }
        }
    }
    ASSERT_EQ(right - left + 1, 62);
    ASSERT_EQ(bottom - top + 1, 62);
    EXPECT_EQ(count, 4 * 62 - 4);
    EXPECT_GT(dark, count / 3);
    EXPECT_LT(dark, count * 2 / 3);

    // Sample 20 is the first of the second row; 21 sits right beside it; 16, the third
    // page's first, sits above it in the same column.
    const std::int32_t thumbLeft = left - 1;
    const std::int32_t thumbTop = top - 1;
    EXPECT_TRUE(showsSwatch(image, thumbLeft, thumbTop, 20));
    EXPECT_TRUE(showsSwatch(image, thumbLeft + 64, thumbTop, 21));
    bool sixteenAbove = false;
    for (std::int32_t gap = 0; gap <= thumbTop - 64 && !sixteenAbove; ++gap) {
        sixteenAbove = showsSwatch(image, thumbLeft, thumbTop - 64 - gap, 16);
    }
    EXPECT_TRUE(sixteenAbove);
}

} // namespace
