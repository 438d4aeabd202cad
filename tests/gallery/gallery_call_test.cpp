// One gallery call from the outside: activation, tab lists, results and failures.
#include <algorithm>
#include <cstring>
#include <functional>

#include "gallery/gallery_service.h"
#include "standin/zrtools2/zrtools2_test_hooks.h"
#include "tests/gallery/gallery_fixture.h"

namespace gallery_test {
namespace {

using standin::ControlType;
using standin::UserAction;

// The client log of a run that generated count samples and rendered each right after it.
std::vector<std::string> generationLog(std::int32_t count) {
    std::vector<std::string> log;
    // For a count of 2 the order is generate 0, evaluate 0, generate 1, evaluate 1. Generating all
    // samples before rendering them would not match.
    for (std::int32_t i = 0; i < count; ++i) {
        log.push_back("generate " + std::to_string(i) + "/" + std::to_string(count));
        log.push_back("evaluate " + std::to_string(i) + " x" +
                      std::to_string(PIXELS_PER_THUMBNAIL));
    }
    return log;
}

std::vector<unsigned char> bytesOf(const unsigned char *block, std::size_t size) {
    return {block, block + size};
}

// The parentheses matter: they give 16 bytes of 0xAB, where braces would give a vector of two
// bytes. A client block equal to this shows that the call wrote nothing into it.
std::vector<unsigned char> untouchedBlock() { return std::vector<unsigned char>(16, 0xAB); }

TEST_F(GalleryTest, ActivationAnswersOnlyItsExactName) {
    struct Case {
        const char *label;
        const char *name;
        std::int32_t result;
    };
    const Case cases[] = {
        {"exact name", "ZRDesignGallery", 0},
        {"lower-case name", "zrdesigngallery", 3},
        {"shorter name", "ZRDesignGaller", 3},
        {"longer name", "ZRDesignGallery2", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // The slot starts out pointing at this local, so a refused name can be seen to leave
        // serviceData alone.
        int untouched = 0;
        GlobalServiceSlot slot{c.name, &untouched};
        EXPECT_EQ(gallery::activateGallery(2, &GalleryTest::lookup, &slot, nullptr), c.result);
        const void *expected =
            c.result == 0 ? static_cast<const void *>(&gallery::galleryService()) : &untouched;
        EXPECT_EQ(slot.serviceData, expected);
    }
    EXPECT_EQ(gallery::galleryService().reserved, 0);
}

// Global because the lookup is passed as a plain function pointer, which cannot carry state. It
// outlives a test, so its user clears it first.
std::vector<std::string> otherLookups;

void *otherLookup(const char *name, std::int32_t) {
    otherLookups.emplace_back(name);
    // Finding nothing ends the call at its first request, the message service, which is why the
    // log holds a single name.
    return nullptr;
}

TEST_F(GalleryTest, TheLatestActivationsLookupServesTheCall) {
    otherLookups.clear();
    GlobalServiceSlot slot{ZR_SERVICE_GALLERY, nullptr};
    ASSERT_EQ(gallery::activateGallery(2, otherLookup, &slot, nullptr), 0);
    lookups.clear();
    EXPECT_EQ(show(nullptr, 3, 2), 0);
    EXPECT_EQ(otherLookups, std::vector<std::string>{"Info Messages"});
    EXPECT_TRUE(lookups.empty());

    // Activates again with the fixture's own lookup. The next call must go through that one,
    // leaving otherLookups at the single entry from before.
    activate();
    play({UserAction::cancel()});
    EXPECT_EQ(show(nullptr, 3, 2), -1);
    EXPECT_EQ(lookups, (std::vector<std::string>{"Info Messages/0", "ZRPanelServices/0"}));
    EXPECT_EQ(otherLookups.size(), 1u);
}

TEST_F(GalleryTest, TabListsGivePagesAndSamples) {
    // The null entry ends the list.
    static const char *const oneTitle[] = {"Only", nullptr};
    struct Case {
        const char *label;
        const char *const *tabs;
        std::int32_t columns;
        std::int32_t rows;
        std::int32_t samples;
        std::vector<std::string> tabItems; // empty: no tab control
    };
    // Samples are pages times columns times rows: 1 x 3 x 2 = 6 and 3 x 4 x 2 = 24. A single title
    // counts as one page, just like no list, and gets neither a tab control nor the line drawn
    // with it.
    const Case cases[] = {
        {"no tab list", nullptr, 3, 2, 6, {}},
        {"one title", oneTitle, 3, 2, 6, {}},
        {"three titles", threeTabs, 4, 2, 24, {"Page 1", "Page 2", "Page 3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        client.log.clear();
        toolkit().clearCalls();
        // The user's actions are scripted before show(), which runs the panel to its end.
        // Confirming without a pick gives -1.
        play({UserAction::confirm()});
        EXPECT_EQ(show(c.tabs, c.columns, c.rows), -1);
        // The index counts from 0, so this picks the latest panel, the one this row has just
        // opened.
        const standin::PanelState &panel =
            *toolkit().findPanel(PANEL_TITLE, toolkit().panelCount() - 1);
        EXPECT_EQ(panel.title, PANEL_TITLE);
        EXPECT_EQ(panel.context, toolkit().services());
        EXPECT_EQ(panel.lastFlags, 7);
        EXPECT_TRUE(panel.destroyed);
        EXPECT_EQ(toolkit().controlsOfType(panel.id, ControlType::Area).size(),
                  static_cast<std::size_t>(c.samples));
        const auto tabControls = toolkit().controlsOfType(panel.id, ControlType::TabChoice);
        if (c.tabItems.empty()) {
            EXPECT_TRUE(tabControls.empty());
            EXPECT_TRUE(toolkit().panelCallLines(panel.id, "drawLine").empty());
        } else {
            // An assertion, since front() on an empty list is undefined.
            ASSERT_EQ(tabControls.size(), 1u);
            EXPECT_EQ(tabControls.front()->items, c.tabItems);
            EXPECT_EQ(toolkit().panelCallLines(panel.id, "drawLine").size(), 1u);
        }
        EXPECT_EQ(client.log, generationLog(c.samples));
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(bytesOf(clientBlock, 16), untouchedBlock());
    }
}

TEST_F(GalleryTest, AnEmptyTabListEndsTheCallQuietly) {
    // A list whose first entry is already null has zero pages, unlike a null list, which stands
    // for one page. The call then ends with 0 before a panel is made.
    static const char *const noTitles[] = {nullptr};
    EXPECT_EQ(show(noTitles, 4, 2), 0);
    EXPECT_EQ(toolkit().panelCount(), 0u);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(client.log.empty());
    EXPECT_EQ(bytesOf(clientBlock, 16), untouchedBlock());
}

TEST_F(GalleryTest, SampleTwentyLiesOnThirdPageSecondRowFirstColumn) {
    // With 4 columns and 2 rows a page holds 8 samples. 20 / 8 = 2 leaves 4, so the sample is on
    // the page with index 2, and 4 / 4 = 1 leaves 0, giving the second row and first column. The
    // tab is picked first because areas of other pages are hidden.
    play({UserAction::pickTab(2), UserAction::clickArea(20), UserAction::confirm()});
    EXPECT_EQ(show(threeTabs, 4, 2), 20);
    // Areas of all pages share the same positions: 20 lines up with 0 in its column and with 4 in
    // its row. What tells the pages apart is which areas are hidden.
    EXPECT_EQ(areaOf(20).outer.left, areaOf(0).outer.left);
    EXPECT_EQ(areaOf(20).outer.top, areaOf(4).outer.top);
    EXPECT_FALSE(areaOf(20).hidden());
    EXPECT_TRUE(areaOf(4).hidden());
    SampleBlock picked{};
    // Copied out rather than cast, because a byte block need not be aligned for a SampleBlock.
    std::memcpy(&picked, clientBlock, sizeof picked);
    EXPECT_EQ(picked.index, 20);
    EXPECT_EQ(picked.tag, SAMPLE_TAG);
}

TEST_F(GalleryTest, ResultsAndWhatReachesTheClientsBlock) {
    SampleBlock three{3, SAMPLE_TAG};
    std::vector<unsigned char> pickedThree = untouchedBlock();
    std::memcpy(pickedThree.data(), &three, sizeof three);
    // The client's block is as large as the request says: bytes past it are not touched.
    const auto pickedThreeSmall = [](std::size_t size) {
        std::vector<unsigned char> block = untouchedBlock();
        std::fill_n(block.begin(), size, smallBlockByte(3));
        return block;
    };

    struct Case {
        const char *label;
        std::int32_t dataSize;
        std::vector<UserAction> actions;
        std::int32_t result;
        std::vector<unsigned char> block;
    };
    const Case cases[] = {
        {"confirmed pick copies dataSize bytes",
         8,
         {UserAction::clickArea(3), UserAction::confirm()},
         3,
         pickedThree},
        {"cancel after selecting",
         8,
         {UserAction::clickArea(3), UserAction::cancel()},
         -1,
         untouchedBlock()},
        {"confirm with nothing selected", 8, {UserAction::confirm()}, -1, untouchedBlock()},
        {"a one-byte block is copied",
         1,
         {UserAction::clickArea(3), UserAction::confirm()},
         3,
         pickedThreeSmall(1)},
        {"a block smaller than a sample record is copied whole",
         5,
         {UserAction::clickArea(3), UserAction::confirm()},
         3,
         pickedThreeSmall(5)},
        {"empty blocks still return the pick",
         0,
         {UserAction::clickArea(3), UserAction::confirm()},
         3,
         untouchedBlock()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        std::memset(clientBlock, 0xAB, sizeof clientBlock);
        client.request.dataSize = c.dataSize;
        play(c.actions);
        EXPECT_EQ(show(nullptr, 3, 2), c.result);
        EXPECT_EQ(bytesOf(clientBlock, 16), c.block);
    }
}

TEST_F(GalleryTest, FailuresEndTheCallWithTheirResultAndMessage) {
    struct Case {
        const char *label;
        // Receives the fixture so that each row can break one thing just before the call.
        std::function<void(GalleryTest &)> arrange;
        const char *const *tabs;
        std::int32_t columns;
        std::int32_t rows;
        std::int32_t result;
        std::vector<std::string> messages;
        bool panelCreated;
        std::size_t generated;
    };
    // Calls that end before a panel is attempted return 0; from the attempt on, failures return
    // -1. 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits, and 46341 x 46341 = 2147488281
    // is already above the largest 32-bit index, 2147483647, before the three pages are counted.
    // The generated counts show the building order: the tab control precedes any sample, a failing
    // fifth area leaves 4 samples, and the info control and list box follow all 6.
    const Case cases[] = {
        {"no message service",
         [](GalleryTest &t) { t.withholdMessages = true; },
         nullptr,
         3,
         2,
         0,
         {},
         false,
         0},
        {"no panel services",
         [](GalleryTest &t) { t.withholdPanels = true; },
         nullptr,
         3,
         2,
         0,
         {"error Unable to activate global ZRPanelServices |      please add plugin zrpanels.p"},
         false,
         0},
        {"samples cannot be held",
         [](GalleryTest &) {},
         nullptr,
         65536,
         65536,
         0,
         {"error Unable to allocate samples! |      please add RAM"},
         false,
         0},
        {"count beyond an index",
         [](GalleryTest &) {},
         threeTabs,
         46341,
         46341,
         0,
         {"error Unable to allocate samples! |      please add RAM"},
         false,
         0},
        {"panel not created",
         [](GalleryTest &t) { t.toolkit().failEveryCreatePanel(true); },
         nullptr,
         3,
         2,
         -1,
         {"error Duoooh!: | Unable to create panel"},
         false,
         0},
        {"no rows", [](GalleryTest &) {}, nullptr, 3, 0, 0, {}, false, 0},
        {"negative columns", [](GalleryTest &) {}, nullptr, -3, 2, 0, {}, false, 0},
        {"negative data size",
         [](GalleryTest &t) { t.client.request.dataSize = -1; },
         nullptr,
         3,
         2,
         0,
         {},
         false,
         0},
        {"tab control not added",
         [](GalleryTest &t) { t.toolkit().failAddControlOfType(ControlType::TabChoice); },
         threeTabs,
         3,
         2,
         -1,
         {},
         true,
         0},
        {"fifth area not added",
         [](GalleryTest &t) { t.toolkit().failAddControlCall(5); },
         nullptr,
         3,
         2,
         -1,
         {},
         true,
         4},
        {"info control not added",
         [](GalleryTest &t) { t.toolkit().failAddControlOfType(ControlType::Info); },
         nullptr,
         3,
         2,
         -1,
         {},
         true,
         6},
        {"list box not added",
         [](GalleryTest &t) { t.toolkit().failAddControlOfType(ControlType::ListBox); },
         nullptr,
         3,
         2,
         -1,
         {},
         true,
         6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Scripted failures and the panel count belong to the toolkit, so each row needs a new
        // one. It has to come before arrange, which sets the failure on it.
        freshToolkit();
        client.log.clear();
        messages.clear();
        c.arrange(*this);
        EXPECT_EQ(show(c.tabs, c.columns, c.rows), c.result);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(client.logOf("generate").size(), c.generated);
        EXPECT_EQ(bytesOf(clientBlock, 16), untouchedBlock());
        // Rasters must be released on the failure paths as well, for instance those of the four
        // samples made before the fifth area fails.
        EXPECT_EQ(zrtools2LiveRasters(), 0);
        if (c.panelCreated) {
            ASSERT_EQ(toolkit().panelCount(), 1u);
            const standin::PanelState &panel = toolkit().panel(std::size_t{0});
            // A panel that was created but could not be completed is destroyed without having been
            // opened.
            EXPECT_TRUE(panel.destroyed);
            EXPECT_EQ(panel.opens, 0);
        } else {
            EXPECT_EQ(toolkit().panelCount(), 0u);
        }
        // These switches and the data size live in the fixture and are changed by some rows, so
        // they are put back before the next one.
        withholdMessages = false;
        withholdPanels = false;
        client.request.dataSize = sizeof(SampleBlock);
    }
}

} // namespace
} // namespace gallery_test
