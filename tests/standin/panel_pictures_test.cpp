// The pictures `zrhost export --snapshot` and `zrhost gallery --snapshot` write, read back: the
// panels carry their texts where the user reads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "host/zr_panels.h"
#include "standin/cli/zrhost.h"
#include "standin/toolkit/records.h"
#include "standin/toolkit/toolkit.h"
#include "standin/toolkit/window_frame.h"
#include "tests/standin/png_image.h"
#include "tests/support/temp_folder.h"

namespace {

using standin::Box;
using standin_test::Image;
using standin_test::readPng;
using testsupport::TempFolder;
namespace palette = standin::palette;
namespace placement = standin::placement;

// The core of a glyph: far darker than every panel colour behind text.
bool isDark(std::uint32_t colour) {
    return ((colour >> 16) & 0xFF) < 0x60 && ((colour >> 8) & 0xFF) < 0x60 &&
           (colour & 0xFF) < 0x60;
}

std::int32_t darkPixels(const Image &image, const Box &box) {
    std::int32_t count = 0;
    for (std::int32_t y = std::max(box.top, 0); y < std::min(box.bottom(), image.height); ++y) {
        for (std::int32_t x = std::max(box.left, 0); x < std::min(box.right(), image.width); ++x) {
            count += isDark(image.at(x, y)) ? 1 : 0;
        }
    }
    return count;
}

Box inside(const Box &box) { return {box.left + 2, box.top + 2, box.width - 4, box.height - 4}; }

// The fields of the picture, top to bottom: one-pixel frames in the field frame colour, at
// least 10 pixels on a side. A frame may touch a separator line of the same colour, so each is
// traced from its top left corner along its own edges.
std::vector<Box> fieldBoxes(const Image &image) {
    const auto frame = [&](std::int32_t x, std::int32_t y) {
        return x >= 0 && y >= 0 && x < image.width && y < image.height &&
               image.at(x, y) == palette::FIELD_FRAME;
    };
    std::vector<Box> boxes;
    for (std::int32_t y = 0; y < image.height; ++y) {
        for (std::int32_t x = 0; x < image.width; ++x) {
            if (!frame(x, y) || !frame(x + 1, y) || !frame(x, y + 1) || frame(x + 1, y + 1)) {
                continue;
            }
            std::int32_t right = x + 1;
            while (frame(right, y) && !frame(right, y + 1)) {
                ++right;
            }
            std::int32_t bottom = y + 1;
            while (frame(x, bottom) && !frame(x + 1, bottom)) {
                ++bottom;
            }
            bool closed = frame(right, y) && frame(x, bottom);
            for (std::int32_t i = x; closed && i <= right; ++i) {
                closed = frame(i, bottom);
            }
            for (std::int32_t i = y; closed && i <= bottom; ++i) {
                closed = frame(right, i);
            }
            if (closed && right - x + 1 >= 10 && bottom - y + 1 >= 10) {
                boxes.push_back({x, y, right - x + 1, bottom - y + 1});
            }
        }
    }
    return boxes;
}

int runZrhost(const std::vector<std::string> &arguments, std::string &errors) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = zrhost::run(arguments, {out, err});
    errors = err.str();
    return status;
}

TEST(PanelPictures, TheExportPanelShowsItsLabelsValuesAndOkButton) {
    struct Case {
        const char *label;
        std::string project;
        bool projectShown;
    };
    const Case cases[] = {
        {"with a project name", "Shot 1", true},
        {"with the project name left blank", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        folder.write("content/images/sky.tga", "sky");
        const auto scene =
            folder.write("content/scenes/shot.zrs", "BGImage images/sky.tga\nFrameRange 1 1\n");
        std::filesystem::create_directories(folder.native("install").string());
        const std::string png = folder.native("export-panel.png").string();
        std::string errors;
        ASSERT_EQ(runZrhost({"export", scene, "--to", folder.native("out").string(), "--project",
                             c.project, "--install", folder.native("install").string(), "--temp",
                             folder.native().string(), "--snapshot", png},
                            errors),
                  zrhost::EXIT_SUCCEEDED)
            << errors;
        const Image image = readPng(png);
        ASSERT_GT(image.width, 0);

        // Two fields show, the content path and the project name: the delivery section is
        // hidden. Both stand in the column right of the labels.
        const std::vector<Box> fields = fieldBoxes(image);
        ASSERT_EQ(fields.size(), 2u);
        EXPECT_EQ(fields[0].left, fields[1].left);
        for (const Box &field : fields) {
            const Box labelCell{0, field.top, field.left, field.height};
            EXPECT_GT(darkPixels(image, labelCell), 20)
                << "label left of the field at " << field.top;
        }
        EXPECT_GT(darkPixels(image, inside(fields[0])), 20); // the chosen content folder
        EXPECT_EQ(darkPixels(image, inside(fields[1])) > 0, c.projectShown);

        // Under the panel, the host's OK and Cancel buttons with their captions.
        const auto buttons = standin::window::buttonsOf(
            image.width, image.height - standin::window::BUTTON_ROW_HEIGHT, OPEN_FLAGS_DIALOG);
        ASSERT_EQ(buttons.size(), 2u);
        EXPECT_EQ(buttons[0].caption, "OK");
        for (const auto &button : buttons) {
            SCOPED_TRACE(button.caption);
            EXPECT_EQ(image.at(button.box.left, button.box.top), palette::CONTROL_FRAME);
            EXPECT_GT(darkPixels(image, inside(button.box)), 5);
        }
    }
}

TEST(PanelPictures, AnExportWhosePictureCannotBeWrittenFails) {
    TempFolder folder;
    folder.write("content/images/sky.tga", "sky");
    const auto scene = folder.write("content/scenes/shot.zrs", "BGImage images/sky.tga\n");
    std::filesystem::create_directories(folder.native("install").string());
    std::string errors;
    EXPECT_EQ(runZrhost({"export", scene, "--to", folder.native("out").string(), "--install",
                         folder.native("install").string(), "--temp", folder.native().string(),
                         "--snapshot", folder.native("missing/panel.png").string()},
                        errors),
              zrhost::EXIT_FAILED);
    EXPECT_NE(errors.find("no snapshot written to " + folder.native("missing/panel.png").string()),
              std::string::npos)
        << errors;
    EXPECT_TRUE(std::filesystem::exists(folder.native("out/images/sky.tga").string()));
}

TEST(PanelPictures, TheGalleryShowsItsTabTitlesCaptionAndDescription) {
    TempFolder folder;
    const std::string png = folder.native("gallery.png").string();
    std::string errors;
    ASSERT_EQ(runZrhost({"gallery", "--tabs", "3", "--rows", "2", "--columns", "4", "--pick", "20",
                         "--snapshot", png},
                        errors),
              zrhost::EXIT_SUCCEEDED)
        << errors;
    const Image image = readPng(png);
    ASSERT_GT(image.width, 0);

    // The tab row is the first control, where the toolkit puts it; each tab is as wide as its
    // title's cells.
    Box tab{placement::LEFT_MARGIN, placement::TOP_MARGIN, 0, placement::BUTTON_HEIGHT};
    for (const char *title : {"Page 1", "Page 2", "Page 3"}) {
        SCOPED_TRACE(title);
        tab.width =
            static_cast<std::int32_t>(std::string(title).size()) * placement::LABEL_CHAR_WIDTH +
            2 * placement::BUTTON_PADDING;
        EXPECT_EQ(image.at(tab.left, tab.top), palette::CONTROL_FRAME);
        EXPECT_GT(darkPixels(image, inside(tab)), 20);
        tab.left += tab.width;
    }

    // Under the grid, the caption field and the description list, both filled; the list's
    // fourth row is empty, as the sample has three description lines.
    const std::vector<Box> fields = fieldBoxes(image);
    ASSERT_EQ(fields.size(), 2u);
    const Box caption = fields[0];
    const Box list = fields[1];
    EXPECT_GT(darkPixels(image, inside(caption)), 20);
    const Box fourthRow{list.left + 2, list.top + 2 + 3 * placement::ROW_HEIGHT, list.width - 4,
                        placement::ROW_HEIGHT};
    ASSERT_LE(fourthRow.bottom(), list.bottom() - 1);
    EXPECT_GT(
        darkPixels(image, {list.left + 2, list.top + 2, list.width - 4, 3 * placement::ROW_HEIGHT}),
        60);
    EXPECT_EQ(darkPixels(image, fourthRow), 0);

    // The list's label, "Description", stands whole on the row above the list, from its left
    // edge on: the label's eleven cells hold ink, and the panel's left edge none.
    const Box labelRow{list.left, list.top - placement::ROW_HEIGHT - 1,
                       11 * placement::LABEL_CHAR_WIDTH, placement::ROW_HEIGHT};
    EXPECT_GT(darkPixels(image, labelRow), 40);
    EXPECT_EQ(darkPixels(image, {0, list.top, list.left, list.height}), 0)
        << "no label hangs off the panel's left edge";
}

} // namespace
