// Selecting samples: clicks, page changes, the highlight, the caption and the description.
#include <algorithm>

#include "tests/gallery/gallery_fixture.h"

namespace gallery_test {
namespace {

using standin::ControlType;
using standin::UserAction;

// Adds the expected values for telling a highlighted sample from a plain one. Both are judged at
// one pixel, the border's top left corner, where the highlight covers the thumbnail. The helpers
// read positions from the panel, so they work only after show has created it.
class GallerySelectionTest : public GalleryTest {
protected:
    // The highlight border as drawn one pixel inside the sample's thumbnail.
    std::string borderOf(std::int32_t sample) const {
        const standin::Box field = areaOf(sample).field;
        // The border is inset by one pixel on each side, so a 64 pixel thumbnail gets a border of
        // 62.
        return "drawBorder p" + std::to_string(galleryPanel().id) + " 3 " +
               std::to_string(field.left + 1) + " " + std::to_string(field.top + 1) + " 62 62";
    }
    // What the panel showed last at the border's top left pixel of the sample.
    std::uint32_t cornerOf(std::int32_t sample) const {
        const standin::Box field = areaOf(sample).field;
        return galleryPanel().shown.at(field.left + 1, field.top + 1);
    }
    // The highlight's colour at that pixel.
    std::uint32_t highlightedCornerOf(std::int32_t sample) const {
        const standin::Box field = areaOf(sample).field;
        // The highlight's colour depends on the position in the panel, so it has to be worked out
        // at the very pixel that cornerOf reads.
        return standin::palette::highlightAt(field.left + 1, field.top + 1);
    }
    static std::uint32_t thumbnailCorner(std::int32_t sample) {
        // Pixel (1, 1) counts from the thumbnail's own corner and so is the same spot as left + 1,
        // top + 1 in the panel. For sample 4 the blue there is 0x80 + 16 = 0x90.
        return RecordingClient::colourAt(sample, 1, 1);
    }
};

TEST_F(GallerySelectionTest, ClicksMoveTheHighlightAndAskForTheCaption) {
    struct Case {
        const char *label;
        std::vector<UserAction> actions;
        std::int32_t result;
        std::vector<std::int32_t> borders; // samples, in drawing order
        std::vector<std::string> captions;
        std::int32_t highlighted;
        std::vector<std::int32_t> plain;
    };
    // In the last case two clicks on the same sample draw its border three times but ask for its
    // caption only twice.
    const Case cases[] = {
        {"one click",
         {UserAction::clickArea(1), UserAction::confirm()},
         1,
         {1},
         {"caption 1"},
         1,
         {0, 2}},
        {"a second click moves it",
         {UserAction::clickArea(1), UserAction::clickArea(4), UserAction::confirm()},
         4,
         {1, 4},
         {"caption 1", "caption 4"},
         4,
         {1}},
        {"clicking the selected one again",
         {UserAction::clickArea(1), UserAction::clickArea(1), UserAction::confirm()},
         1,
         {1, 1, 1},
         {"caption 1", "caption 1"},
         1,
         {0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Each case needs its own panel record and an empty log, or the borders and captions of
        // earlier cases would be counted too.
        freshToolkit();
        client.log.clear();
        play(c.actions);
        EXPECT_EQ(show(nullptr, 3, 2), c.result);
        std::vector<std::string> borders;
        for (std::int32_t sample : c.borders) {
            borders.push_back(borderOf(sample));
        }
        EXPECT_EQ(panelCalls("drawBorder"), borders);
        EXPECT_EQ(client.logOf("caption"), c.captions);
        EXPECT_EQ(onlyControl(ControlType::Info).text, "Sample " + std::to_string(c.result));
        EXPECT_EQ(cornerOf(c.highlighted), highlightedCornerOf(c.highlighted));
        // Samples that lost the highlight, or never had it, must show their thumbnail's colour
        // again.
        for (std::int32_t sample : c.plain) {
            EXPECT_EQ(cornerOf(sample), thumbnailCorner(sample)) << "sample " << sample;
        }
    }
}

TEST_F(GallerySelectionTest, PageChangesCarryTheSelectionAlong) {
    struct Case {
        const char *label;
        std::vector<UserAction> actions;
        std::int32_t result;
        std::string caption;
        std::vector<std::int32_t> plain;
    };
    // The selection keeps its cell when the page changes: sample 4 becomes 4 + 6 = 10 on page 1.
    // The caption still reads "Sample 4" until a sample is clicked. With nothing selected, going
    // to page 2 returns that page's first sample, 12, and the caption stays empty.
    const Case cases[] = {
        {"nothing selected, page 0 to page 2",
         {UserAction::pickTab(2), UserAction::confirm()},
         12,
         "",
         {}},
        {"sample 4 selected, to page 1",
         {UserAction::clickArea(4), UserAction::pickTab(1), UserAction::confirm()},
         10,
         "Sample 4",
         {}},
        {"then a click on sample 7",
         {UserAction::clickArea(4), UserAction::pickTab(1), UserAction::clickArea(7),
          UserAction::confirm()},
         7,
         "Sample 7",
         {10}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        freshToolkit();
        play(c.actions);
        EXPECT_EQ(show(threeTabs, 3, 2), c.result);
        EXPECT_EQ(onlyControl(ControlType::Info).text, c.caption);
        EXPECT_EQ(cornerOf(c.result), highlightedCornerOf(c.result));
        for (std::int32_t sample : c.plain) {
            EXPECT_EQ(cornerOf(sample), thumbnailCorner(sample)) << "sample " << sample;
        }
        // Integer division rounds down to the start of the page: 10 / 6 * 6 is 6, so samples 6 to
        // 11 are visible and the other twelve hidden.
        const std::int32_t firstShown = c.result / 6 * 6;
        for (std::int32_t sample = 0; sample < 18; ++sample) {
            const bool shown = sample >= firstShown && sample < firstShown + 6;
            EXPECT_EQ(areaOf(sample).hidden(), !shown) << "sample " << sample;
        }
    }
}

TEST_F(GallerySelectionTest, PickingTheShownPageChangesNothing) {
    play({UserAction::clickArea(2), UserAction::pickTab(0), UserAction::confirm()});
    EXPECT_EQ(show(threeTabs, 3, 2), 2);
    const auto &calls = toolkit().calls();
    // Finds the moment of the pick in the toolkit's record. What follows, up to the next user
    // action, is the gallery's response to it.
    const auto pick =
        std::find_if(calls.begin(), calls.end(), [](const standin::ToolkitCall &call) {
            return call.op == "user" && call.text.find("pickTab 0") != std::string::npos;
        });
    ASSERT_NE(pick, calls.end());
    std::vector<std::string> after;
    for (auto call = pick + 1; call != calls.end() && call->op != "user"; ++call) {
        // Reading attributes and handling the event are allowed, as neither changes the panel. Any
        // other call is collected, so a failure prints exactly what was done.
        if (call->op != "getAttr" && call->op != "eventHandler") {
            after.push_back(call->describe());
        }
    }
    EXPECT_EQ(after, std::vector<std::string>{});
}

TEST_F(GallerySelectionTest, TheDescriptionListFollowsTheSelection) {
    struct Case {
        const char *label;
        bool callback;
        Descriptions descriptions;
        std::vector<UserAction> actions;
        std::vector<std::string> rows;
    };
    // An empty description takes two forms. With nothing selected or no callback the list holds
    // one blank row, while a callback that returns no texts leaves it with no rows at all.
    const Case cases[] = {
        {"nothing selected", true, Descriptions::Two, {UserAction::confirm()}, {""}},
        {"sample 3 selected",
         true,
         Descriptions::Two,
         {UserAction::clickArea(3), UserAction::confirm()},
         {RecordingClient::descriptionRow(3, 0), RecordingClient::descriptionRow(3, 1)}},
        {"no description callback",
         false,
         Descriptions::Two,
         {UserAction::clickArea(3), UserAction::confirm()},
         {""}},
        {"no description texts",
         true,
         Descriptions::Empty,
         {UserAction::clickArea(3), UserAction::confirm()},
         {}},
    };
    // Kept aside because one case sets the request's callback to null and the next needs it back.
    const auto description = client.request.sampleDescription;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        freshToolkit();
        client.descriptions = c.descriptions;
        client.request.sampleDescription = c.callback ? description : nullptr;
        play(c.actions);
        show(nullptr, 3, 2);
        EXPECT_EQ(toolkit().findControl(galleryPanel().id, "Description")->listRows, c.rows);
    }
}

TEST_F(GallerySelectionTest, AClickInTheListClearsItsRowSelection) {
    // The click on row 1 must neither stay selected in the list nor change the chosen sample,
    // which remains 3.
    play(
        {UserAction::clickArea(3), UserAction::clickList("Description", 1), UserAction::confirm()});
    EXPECT_EQ(show(nullptr, 3, 2), 3);
    const standin::ControlState *list = toolkit().findControl(galleryPanel().id, "Description");
    EXPECT_EQ(list->value, -1);
    const std::string clear = "setAttr c" + std::to_string(list->id) + " CA_VALUE -1";
    const auto lines = panelCalls("setAttr");
    // The final value alone would not show when it was set. Two identical calls show that the list
    // is cleared once when built and once more in answer to the click.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), clear), 2) << "once built, once clicked";
}

} // namespace
} // namespace gallery_test
