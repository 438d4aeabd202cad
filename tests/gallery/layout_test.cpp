// Where the gallery puts its controls and the rule under the tabs.
#include "tests/gallery/gallery_fixture.h"

namespace gallery_test {
namespace {

using standin::ControlType;
using standin::UserAction;

TEST_F(GalleryTest, TheCaptionAndDescriptionSitUnderTheGrid) {
    play({UserAction::confirm()});
    // Without tab names there is a single page, here of six samples.
    show(nullptr, 3, 2);
    const standin::ControlState &info = onlyControl(ControlType::Info);
    const standin::ControlState &list = onlyControl(ControlType::ListBox);
    EXPECT_EQ(info.descWidth, 39);
    EXPECT_EQ(info.label, "");
    EXPECT_EQ(list.label, "Description");
    EXPECT_EQ(list.descWidth, info.field.width - 12);
    EXPECT_EQ(list.visibleRows, 4);
    EXPECT_EQ(list.field.left, info.field.left);
    EXPECT_GT(list.field.top, info.field.top);
    // No row is selected when the list is first shown.
    EXPECT_EQ(list.value, -1);
}

TEST_F(GalleryTest, GridsOfAllPagesStartAtTheSamePlace) {
    play({UserAction::confirm()});
    show(threeTabs, 3, 2);
    for (std::int32_t page = 0; page < 3; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // Six samples fill a page, so the pages start at samples 0, 6 and 12.
        const std::int32_t first = page * 6;
        EXPECT_EQ(areaOf(first).outer.left, areaOf(0).outer.left);
        EXPECT_EQ(areaOf(first).outer.top, areaOf(0).outer.top);
        for (std::int32_t row = 0; row < 2; ++row) {
            // Starts at column 1 because each box is compared with its left neighbour. On page 1,
            // row 1, column 2 is sample 6 + 3 + 2 = 11, compared with sample 10. The boxes must
            // touch without a gap.
            for (std::int32_t column = 1; column < 3; ++column) {
                const standin::Box &box = areaOf(first + row * 3 + column).outer;
                const standin::Box &left = areaOf(first + row * 3 + column - 1).outer;
                EXPECT_EQ(box.left, left.right()) << "row " << row << " column " << column;
                EXPECT_EQ(box.top, left.top) << "row " << row << " column " << column;
                EXPECT_EQ(box.width, 64);
                EXPECT_EQ(box.height, 64);
            }
        }
    }
}

TEST_F(GalleryTest, TheTabRuleRunsFromTheTabsToNearThePanelsEdge) {
    play({UserAction::confirm()});
    show(threeTabs, 3, 2);
    const standin::Box tabs = onlyControl(ControlType::TabChoice).field;
    const std::int32_t width = toolkit().panelWidth(galleryPanel().id);
    const std::string y = std::to_string(tabs.bottom());
    // Comparing the whole list also proves that just one line is drawn. With tabs from 10 to 210
    // in a panel 400 wide, the rule would run from 212 to 400 - 10 - 8 = 382, level with the
    // bottom of the tabs.
    EXPECT_EQ(panelCalls("drawLine"),
              std::vector<std::string>{"drawLine p0 COLOR_TAB_RULE " +
                                       std::to_string(tabs.right() + 2) + " " + y + " " +
                                       std::to_string(width - tabs.left - 8) + " " + y});
}

} // namespace
} // namespace gallery_test
