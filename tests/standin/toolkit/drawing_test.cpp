/*
 * Checks when drawing callbacks run and which pixels the drawing services leave behind. Callbacks
 * receive a Recorder as their user data and append to its events, so one vector shows the order
 * between controls, list rows and the panel. That user data has to be set before anything is
 * drawn, because the callbacks cast and use it without a null check. Pixel checks read the surface
 * picture of panel 0 after painting, and the call log shows that requests are recorded even where
 * there is no surface.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/zrtools2.h"
#include "standin/toolkit/toolkit.h"
#include "tests/standin/toolkit/panel_calls.h"

namespace {

using namespace toolkit_test;
using standin::Toolkit;
namespace palette = standin::palette;

// Recording fakes: the user data of every callback points to one of these.
struct Recorder {
    std::vector<std::string> events;
    ControlRecord *lastControl = nullptr;
    PanelRecord *lastPanel = nullptr;
    // The row count reported by countRows; a test can change it between refreshes to show that the
    // toolkit asks again.
    std::int32_t rows = 2;
};

void recordAreaDraw(ControlRecord *control, void *userData, std::int32_t mode) {
    auto *recorder = static_cast<Recorder *>(userData);
    // The mode is recorded as its plain number, so the expected events contain 1, 2 or 3 instead
    // of the DM_ names.
    recorder->events.push_back("area " + std::to_string(mode));
    recorder->lastControl = control;
}

void recordPanelDraw(PanelRecord *panel, void *userData) {
    auto *recorder = static_cast<Recorder *>(userData);
    recorder->events.push_back("panel");
    recorder->lastPanel = panel;
}

std::int32_t countRows(void *userData) {
    auto *recorder = static_cast<Recorder *>(userData);
    recorder->events.push_back("count");
    return recorder->rows;
}

const char *rowText(void *userData, std::int32_t row) {
    static_cast<Recorder *>(userData)->events.push_back("item " + std::to_string(row));
    // Rows after the first give null, which lets a list of two rows cover a missing text as well.
    return row == 0 ? "first" : nullptr;
}

class ToolkitDrawing : public ::testing::Test {
protected:
    Toolkit toolkit;
    const PanelServices *services = toolkit.services();
    PanelRecord *panel = services->createPanel("Panel", nullptr);
    Recorder recorder;

    // Attaches the recorder but no draw handler; tests that want area events set CA_DRAW_HANDLER
    // themselves.
    ControlRecord *addArea(std::int32_t width = 100, std::int32_t height = 60) {
        const ControlDesc desc = areaDesc(width, height);
        ControlRecord *area = services->addControl(panel, ZR_AREA_CONTROL, &desc, "");
        setInt(area, CA_USER_DATA, reinterpret_cast<std::intptr_t>(&recorder));
        return area;
    }
    std::uint32_t pixel(std::int32_t x, std::int32_t y) const {
        return toolkit.surfacePicture(0).at(x, y);
    }
};

TEST_F(ToolkitDrawing, DrawModesAreRecordedAndDecideVisibility) {
    struct Row {
        const char *trace;
        std::vector<std::int32_t> modes;
        bool hidden, disabled, operable;
    };
    // The latest recognised mode wins: hiding a disabled control leaves it hidden and no longer
    // disabled. Refresh keeps the current state, and so does the unknown mode 9, although both
    // still appear in drawModes.
    const Row rows[] = {
        {"as added", {}, false, false, true},
        {"hidden", {DM_DISABLED, DM_HIDE}, true, false, false},
        {"disabled", {DM_DISABLED}, false, true, false},
        {"refresh keeps hidden", {DM_HIDE, DM_REFRESH}, true, false, false},
        {"shown again", {DM_HIDE, DM_NORMAL}, false, false, true},
        {"unknown mode changes nothing", {DM_DISABLED, 9}, false, true, false},
    };
    const ControlDesc desc = stringDesc(10);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.trace);
        // Each row gets a new control, so no mode carries over from the row before.
        ControlRecord *edit = services->addControl(panel, ZR_EDIT_CONTROL, &desc, row.trace);
        for (const auto mode : row.modes) {
            edit->drawControl(edit, mode);
        }
        const auto &state = toolkit.controlOf(edit);
        EXPECT_EQ(state.drawModes, row.modes);
        EXPECT_EQ(state.hidden(), row.hidden);
        EXPECT_EQ(state.disabled(), row.disabled);
        EXPECT_EQ(state.operable(), row.operable);
    }
}

TEST_F(ToolkitDrawing, AreaDrawHandlerGetsItsControlUserDataAndModeUnlessHidden) {
    ControlRecord *area = addArea();
    setInt(area, CA_DRAW_HANDLER, reinterpret_cast<std::intptr_t>(&recordAreaDraw));
    // Five calls give three events: DM_HIDE does not reach the handler, and neither does the
    // refresh after it, because the control is still hidden.
    for (const auto mode : {DM_NORMAL, DM_REFRESH, DM_DISABLED, DM_HIDE, DM_REFRESH}) {
        area->drawControl(area, mode);
    }
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"area 1", "area 3", "area 2"}));
    EXPECT_EQ(recorder.lastControl, area);
}

TEST_F(ToolkitDrawing, ListBoxAsksForItsRowsAgainOnRefresh) {
    const ControlDesc desc = listDesc(20, 4, countRows, rowText);
    ControlRecord *list = services->addControl(panel, ZR_LIST_BOX_CONTROL, &desc, "Description");
    setInt(list, CA_USER_DATA, reinterpret_cast<std::intptr_t>(&recorder));
    list->drawControl(list, DM_REFRESH);
    // The first refresh fetches two rows and the second only one, so the stored rows must shrink
    // to "first" instead of keeping the old second entry.
    recorder.rows = 1;
    list->drawControl(list, DM_REFRESH);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"count", "item 0", "item 1", "count", "item 0"}));
    const auto &state = toolkit.controlOf(list);
    EXPECT_EQ(state.listRows, (std::vector<std::string>{"first"}));
    // This counts refreshes, not rows: two here, although three items were requested.
    EXPECT_EQ(state.listFetches, 2);
    EXPECT_EQ(toolkit.callLines("listItem"),
              (std::vector<std::string>{"listItem c0 0 -> \"first\"", "listItem c0 1 -> \"\"",
                                        "listItem c0 0 -> \"first\""}));
}

TEST_F(ToolkitDrawing, OpeningDrawsVisibleControlsThenThePanelHandler) {
    ControlRecord *shown = addArea(20, 20);
    ControlRecord *hidden = addArea(20, 20);
    for (ControlRecord *area : {shown, hidden}) {
        setInt(area, CA_DRAW_HANDLER, reinterpret_cast<std::intptr_t>(&recordAreaDraw));
    }
    // Both areas have the same handler, so the single area event expected below can only come from
    // the visible one.
    hidden->drawControl(hidden, DM_HIDE);
    services->setPanelAttr(panel, PA_USER_DATA, &recorder);
    services->setPanelAttr(panel, PA_DRAW_HANDLER, reinterpret_cast<void *>(&recordPanelDraw));
    EXPECT_NE(services->openPanel(panel, OPEN_FLAGS_DIALOG), 0);
    // Opening draws the area in mode 1, the number of DM_NORMAL, and runs the panel handler last,
    // so the panel can paint over its controls.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"area 1", "panel"}));
    EXPECT_EQ(recorder.lastControl, shown);
    EXPECT_EQ(recorder.lastPanel, panel);
    EXPECT_EQ(toolkit.panel(std::size_t{0}).lastFlags, OPEN_FLAGS_DIALOG);
}

TEST_F(ToolkitDrawing, DrawingServicesPaintClippedPixelsInTheirColours) {
    addArea(100, 60); // the surface covers 116 x 76
    const DrawServices *draw = services->drawServices;
    draw->drawRGBPixel(panel, 255, 128, 1, 3, 4);
    draw->drawRGBPixel(panel, 300, -5, 0, 5, 4);    // clamped to 0..255
    draw->drawRGBPixel(panel, 1, 2, 3, 1000, 1000); // outside: ignored
    // Lines take two end points and include both, so x runs from 10 to 20 and pixel 21 stays
    // background.
    draw->drawLine(panel, COLOR_CONTROL_FRAME, 10, 10, 20, 10);
    draw->drawLine(panel, COLOR_FIELD_FRAME, 10, 12, 10, 22);
    draw->drawLine(panel, COLOR_TAB_RULE, 30, 30, 33, 33);
    draw->drawLine(panel, COLOR_TAB_RULE, -50, 40, 500, 40); // clipped at both ends
    // Borders take a position and a size instead of end points. This separator starts at 40 with
    // width 20, so its last pixel is 59.
    draw->drawBorder(panel, BORDER_SEPARATOR, 40, 2, 20, 0);
    draw->drawBorder(panel, BORDER_GROUP, 60, 10, 10, 8);
    draw->drawBorder(panel, BORDER_HIGHLIGHT, 80, 10, 10, 8);
    struct Probe {
        const char *trace;
        std::int32_t x, y;
        std::uint32_t colour;
    };
    // The first probe packs 255, 128 and 1 as 0xFF8001, with red in the highest byte. The far
    // corner of the group is 60 + 10 - 1 = 69 and 10 + 8 - 1 = 17. The highlight alternates in
    // dashes of three pixels: 80 to 82 are dark and 83 starts a light one.
    const Probe probes[] = {
        {"pixel", 3, 4, 0xFF8001},
        {"clamped pixel", 5, 4, 0xFF0000},
        {"frame line start", 10, 10, palette::CONTROL_FRAME},
        {"frame line end", 20, 10, palette::CONTROL_FRAME},
        {"past the line end", 21, 10, palette::BACKGROUND},
        {"field line", 10, 22, palette::FIELD_FRAME},
        {"diagonal", 32, 32, palette::TAB_RULE},
        {"clipped line left", 0, 40, palette::TAB_RULE},
        {"clipped line right", 115, 40, palette::TAB_RULE},
        {"separator", 59, 2, palette::SEPARATOR},
        {"group corner", 69, 17, palette::GROUP_FRAME},
        {"group inside", 65, 14, palette::BACKGROUND},
        {"highlight corner", 80, 10, palette::HIGHLIGHT_DARK},
        {"highlight dash end", 82, 10, palette::HIGHLIGHT_DARK},
        {"highlight next dash", 83, 10, palette::HIGHLIGHT_LIGHT},
        {"highlight far corner", 89, 17, palette::HIGHLIGHT_LIGHT},
        {"highlight inside", 84, 13, palette::BACKGROUND},
        {"outside the highlight", 90, 18, palette::BACKGROUND},
    };
    for (const Probe &probe : probes) {
        SCOPED_TRACE(probe.trace);
        EXPECT_EQ(pixel(probe.x, probe.y), probe.colour);
    }
    EXPECT_EQ(toolkit.callLines("drawLine").front(), "drawLine p0 COLOR_CONTROL_FRAME 10 10 20 10");
    // Line colours are logged by name but border kinds by number, so the 3 here is
    // BORDER_HIGHLIGHT.
    EXPECT_EQ(toolkit.callLines("drawBorder").back(), "drawBorder p0 3 80 10 10 8");
    EXPECT_EQ(toolkit.callLines("drawRGBPixel").front(), "drawRGBPixel p0 255 128 1 3 4");
}

TEST(ToolkitDrawingWithoutSurface, DrawingIsRecordedButPaintsNothing) {
    Toolkit toolkit;
    toolkit.createPanelsWithoutSurface(true);
    const PanelServices *services = toolkit.services();
    PanelRecord *panel = services->createPanel("Bare", nullptr);
    const ControlDesc desc = areaDesc(10, 10);
    services->addControl(panel, ZR_AREA_CONTROL, &desc, "");
    services->drawServices->drawRGBPixel(panel, 1, 2, 3, 1, 1);
    services->drawServices->drawBorder(panel, BORDER_GROUP, 0, 0, 5, 5);
    // Opening still succeeds without a surface; only the pictures stay empty, both the surface and
    // what was shown.
    EXPECT_NE(services->openPanel(panel, OPEN_FLAGS_NOTE), 0);
    EXPECT_TRUE(toolkit.surfacePicture(0).empty());
    EXPECT_TRUE(toolkit.panel(std::size_t{0}).shown.empty());
    EXPECT_EQ(toolkit.callLines("drawRGBPixel"),
              (std::vector<std::string>{"drawRGBPixel p0 1 2 3 1 1"}));
    services->destroyPanel(panel);
}

} // namespace
