// Panel texts: where the toolkit draws them, what bounds them, when they change, and the
// host's button row under a shown panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/toolkit/font.h"
#include "standin/toolkit/toolkit.h"
#include "standin/toolkit/window_frame.h"
#include "tests/standin/toolkit/panel_calls.h"

namespace {

using namespace toolkit_test;
using standin::Box;
using standin::ControlType;
using standin::Picture;
using standin::Toolkit;
using standin::UserAction;
namespace palette = standin::palette;

// Counts a colour as dark when all three channels are below 0x60. SWATCH is not dark, as its
// middle channel is 0xFF, while 0x123456 is.
bool isDark(std::uint32_t colour) {
    return ((colour >> 16) & 0xFF) < 0x60 && ((colour >> 8) & 0xFF) < 0x60 &&
           (colour & 0xFF) < 0x60;
}

// Right and bottom edges are exclusive, so neighbouring boxes share no pixel and a box without
// width or height gives 0.
std::int32_t darkPixels(const Picture &picture, const Box &box) {
    std::int32_t count = 0;
    for (std::int32_t y = box.top; y < box.bottom(); ++y) {
        for (std::int32_t x = box.left; x < box.right(); ++x) {
            count += isDark(picture.at(x, y)) ? 1 : 0;
        }
    }
    return count;
}

// Paints its area a flat colour that no text or panel part has.
constexpr std::uint32_t SWATCH = 0x00FF00;
void paintSwatch(ControlRecord *control, void *, std::int32_t) {
    ControlValue panel{VAL_INTEGER, {0}, 0};
    control->getAttr(control, CA_PANEL, &panel);
    // The field's corner is read at every call, because the test moves the area after setting this
    // handler. The 20 by 20 loop matches the size the area is created with.
    const auto left = static_cast<std::int32_t>(getInt(control, CA_FIELD_LEFT));
    const auto top = static_cast<std::int32_t>(getInt(control, CA_FIELD_TOP));
    const DrawServices *draw = Toolkit::current()->services()->drawServices;
    for (std::int32_t y = 0; y < 20; ++y) {
        for (std::int32_t x = 0; x < 20; ++x) {
            draw->drawRGBPixel(reinterpret_cast<PanelRecord *>(panel.value.integer), 0, 255, 0,
                               left + x, top + y);
        }
    }
}

// What the Fill button's handler sets values on while the panel is open.
struct FillTargets {
    ControlRecord *field;
    ControlRecord *area;
};

// Runs while the panel is open. Eighty wide letters go into a field described with a size of 8, so
// the text is sure to be too long; the area's value changes as well.
std::int32_t fillField(ControlRecord *, void *userData) {
    const auto *targets = static_cast<FillTargets *>(userData);
    setText(targets->field, std::string(80, 'W'));
    setInt(targets->area, CA_VALUE, 1);
    return 0;
}

class PanelText : public ::testing::Test {
protected:
    // Must come before services and panel, whose initialisers use it.
    Toolkit toolkit;
    const PanelServices *services = toolkit.services();
    PanelRecord *panel = services->createPanel("Main", nullptr);

    ControlRecord *add(ControlType type, const ControlDesc &desc, const char *label) {
        return services->addControl(panel, standin::controlTypeName(type), &desc, label);
    }
    const standin::ControlState &state(ControlRecord *control) const {
        return toolkit.controlOf(control);
    }
    Picture shown() const { return toolkit.panel(std::size_t{0}).shown; }
};

TEST_F(PanelText, LabelsValuesAndCaptionsAreDrawnInsideTheirControl) {
    // Without a font the counts below would fail without saying why, so the font's own problem
    // text is reported first.
    ASSERT_NE(standin::text::panelFont(), nullptr) << standin::text::panelFontProblem();
    ControlRecord *name = add(ControlType::Edit, stringDesc(20), "Name of the shot");
    ControlRecord *empty = add(ControlType::Edit, stringDesc(20), "Other");
    ControlRecord *button = add(ControlType::Button, simpleDesc(VAL_INTEGER), "Go");
    const char *const lines[] = {"Scene Export Usage:", "", "   the third line", nullptr};
    ControlDesc textDesc = simpleDesc(VAL_TEXT);
    textDesc.shape.text.lines = lines;
    ControlRecord *text = add(ControlType::Text, textDesc, " ");
    setText(name, "Ann");
    toolkit.script("Main", {UserAction::confirm()});
    ASSERT_NE(services->openPanel(panel, OPEN_FLAGS_DIALOG), 0);
    const Picture picture = shown();
    const Box field = state(name).field;
    // The label's cells start at the control's outer left edge and are labelWidth wide; the field
    // is a separate box.
    const Box label{state(name).outer.left, state(name).outer.top, state(name).labelWidth,
                    state(name).outer.height};
    EXPECT_GT(darkPixels(picture, label), 10);
    // Right-aligned: the label is narrower than its cells and leaves their left end blank.
    EXPECT_EQ(darkPixels(picture, {label.left, label.top, 10, label.height}), 0);
    // The box is drawn in by one pixel on each side, so that the field's edge is not taken for
    // text: a width of 100 leaves 98.
    EXPECT_GT(
        darkPixels(picture, {field.left + 1, field.top + 1, field.width - 2, field.height - 2}),
        10);
    // The counterpart to the check above: a field with no value has no dark pixel inside, so those
    // counted for Ann are its letters.
    const Box emptyField = state(empty).field;
    EXPECT_EQ(darkPixels(picture, {emptyField.left + 1, emptyField.top + 1, emptyField.width - 2,
                                   emptyField.height - 2}),
              0);
    const Box face = state(button).field;
    EXPECT_GT(darkPixels(picture, {face.left + 1, face.top + 1, face.width - 2, face.height - 2}),
              5);
    // A text control's lines, one a row; the empty one stays blank.
    const Box rows = state(text).field;
    // Line n starts n rows below the field's top. The blank middle line must keep its row, or the
    // third line would move up into it.
    const std::int32_t row = standin::placement::ROW_HEIGHT;
    EXPECT_GT(darkPixels(picture, {rows.left, rows.top, rows.width, row}), 20);
    EXPECT_EQ(darkPixels(picture, {rows.left, rows.top + row, rows.width, row}), 0);
    EXPECT_GT(darkPixels(picture, {rows.left, rows.top + 2 * row, rows.width, row}), 20);
}

TEST_F(PanelText, ValuesSetWhileThePanelIsOpenShowClippedToTheirFieldAndSpareTheArea) {
    ControlRecord *field = add(ControlType::Info, stringDesc(8), "");
    ControlRecord *area = add(ControlType::Area, areaDesc(20, 20), "");
    ControlRecord *button = add(ControlType::Button, simpleDesc(VAL_INTEGER), "Fill");
    setInt(area, CA_DRAW_HANDLER, reinterpret_cast<std::intptr_t>(&paintSwatch));
    // The area stands right beside the field, where an overlong text would run on.
    setInt(area, CA_LEFT, state(field).field.right());
    setInt(area, CA_TOP, state(field).field.top);
    // The button holds a bare pointer to this local. That works because openPanel plays the
    // script, handler included, before it returns.
    FillTargets targets{field, area};
    setInt(button, CA_USER_DATA, reinterpret_cast<std::intptr_t>(&targets));
    setInt(button, CA_EVENT_HANDLER, reinterpret_cast<std::intptr_t>(&fillField));
    toolkit.script("Main", {UserAction::press("Fill"), UserAction::confirm()});
    ASSERT_NE(services->openPanel(panel, OPEN_FLAGS_DIALOG), 0);

    const Picture picture = shown();
    const Box box = state(field).field;
    // The field was empty when the panel opened and the script has no redraw action, so dark
    // pixels here show that setting a value is enough to draw it.
    EXPECT_GT(darkPixels(picture, box), 20);
    const Box swatch = state(area).field;
    for (std::int32_t y = swatch.top; y < swatch.bottom(); ++y) {
        for (std::int32_t x = swatch.left; x < swatch.right(); ++x) {
            ASSERT_EQ(picture.at(x, y), SWATCH) << x << "," << y;
        }
    }
}

TEST(PanelFont, AMissingFontFileIsReportedWithThePackageThatHasIt) {
    // A font that cannot be loaded still gives an object; the failure is asked for through
    // failed() and problem().
    const standin::text::Font font("/nonexistent/DejaVuSans.ttf", 10);
    EXPECT_TRUE(font.failed());
    EXPECT_NE(font.problem().find("/nonexistent/DejaVuSans.ttf"), std::string::npos);
    EXPECT_NE(font.problem().find(standin::text::FONT_PACKAGE), std::string::npos);
}

TEST(HostButtonRow, TheOpenFlagsDecideTheButtonsUnderThePanel) {
    struct Case {
        const char *label;
        std::int32_t flags;
        std::int32_t surfaceWidth;
        std::vector<std::string> captions;
        std::int32_t windowWidth;
    };
    // The window is as wide as the surface unless the buttons need more: 300 stays 300, but 40
    // grows to 148 for two buttons. Without buttons there is no row, and the height stays 30.
    const Case cases[] = {
        {"no buttons", 0, 50, {}, 50},
        {"a note: OK", OPEN_FLAGS_NOTE, 200, {"OK"}, 200},
        {"a dialog: OK and Cancel", OPEN_FLAGS_DIALOG, 300, {"OK", "Cancel"}, 300},
        {"a narrow dialog widens for its buttons", OPEN_FLAGS_DIALOG, 40, {"OK", "Cancel"}, 148},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        Picture surface;
        surface.width = c.surfaceWidth;
        surface.height = 30;
        surface.pixels.assign(static_cast<std::size_t>(surface.width) * surface.height, 0x123456);
        const Picture window = standin::window::framed(surface, c.flags);
        const bool row = !c.captions.empty();
        EXPECT_EQ(window.width, c.windowWidth);
        EXPECT_EQ(window.height, row ? 30 + standin::window::BUTTON_ROW_HEIGHT : 30);
        // The surface's last pixel, at its lower right corner, must come through unchanged in the
        // wider and taller window.
        EXPECT_EQ(window.at(c.surfaceWidth - 1, 29), 0x123456u);
        // Takes the width of the finished window, not of the surface, so the boxes match the
        // picture when the window was widened.
        const auto buttons = standin::window::buttonsOf(window.width, 30, c.flags);
        std::vector<std::string> captions;
        for (const auto &button : buttons) {
            captions.push_back(button.caption);
            EXPECT_EQ(window.at(button.box.left, button.box.top), palette::CONTROL_FRAME);
            EXPECT_LE(button.box.right(), window.width);
            EXPECT_GE(button.box.top, 30);
            EXPECT_LE(button.box.bottom(), window.height);
            // Two pixels are left out on each side to keep the frame out of the count. The dark
            // surface colour does not disturb it, as the buttons start at row 30, below the
            // surface.
            EXPECT_GT(darkPixels(window, {button.box.left + 2, button.box.top + 2,
                                          button.box.width - 4, button.box.height - 4}),
                      5);
        }
        EXPECT_EQ(captions, c.captions);
    }
}

} // namespace
