/*
 * Drives the toolkit through the service table it hands out and the function pointers on control
 * records, then compares the results with the toolkit's own state and call log. The fixture tests
 * start from one toolkit with one panel, which the log names p0; the failure tests build their own
 * toolkit because a failure has to be arranged before the panel is created. Layout expectations
 * are worked out beside the calls from the placement constants and label lengths. Checks on log
 * lines depend on the order of calls, so an extra call in such a test can change what it must
 * expect.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "standin/toolkit/toolkit.h"
#include "tests/standin/toolkit/panel_calls.h"

namespace {

using namespace toolkit_test;
using standin::Box;
using standin::ControlType;
using standin::Toolkit;
namespace placement = standin::placement;

// A value as the host lays it out: the type, one pointer-wide value that is an integer or a
// text pointer, then the size.
static_assert(offsetof(ControlValue, value) == sizeof(std::intptr_t));
static_assert(sizeof(ControlValue{}.value) == sizeof(std::intptr_t));
// With 8-byte pointers these checks put value at offset 8 and size at offset 16.
static_assert(offsetof(ControlValue, size) == 2 * sizeof(std::intptr_t));

class ToolkitControls : public ::testing::Test {
protected:
    // The three members are initialised in declaration order: services comes from toolkit and
    // panel from services, so they must not be reordered.
    Toolkit toolkit;
    const PanelServices *services = toolkit.services();
    PanelRecord *panel = services->createPanel("Panel", nullptr);

    // The type travels as its name, so each call also exercises the toolkit's name lookup. desc
    // may be a temporary that lives only until the end of the caller's statement.
    ControlRecord *add(ControlType type, const ControlDesc &desc, const char *label) {
        return services->addControl(panel, standin::controlTypeName(type), &desc, label);
    }
};

TEST_F(ToolkitControls, EveryTypeNameIsStackedTopToBottomWithItsShape) {
    const char *const lines[] = {"ab", "abcd", nullptr};
    const char *const tabs[] = {"One", "Three", nullptr};
    ControlDesc text = simpleDesc(VAL_TEXT);
    // The arrays end with a null pointer instead of carrying a count; the terminator must not turn
    // up as a third line or item.
    text.shape.text.lines = lines;
    ControlDesc choice = simpleDesc(VAL_CHOICE);
    choice.shape.choice.items = tabs;
    struct Row {
        ControlType type;
        ControlDesc desc;
        const char *label;
        std::int32_t labelWidth, fieldWidth, fieldHeight;
        std::int32_t labelRow = 0; // the height of a label standing above the field
    };
    // String fields are sized from the width in their descriptor times this cell, whereas labels,
    // buttons and text lines are expected to take 6 per character.
    const std::int32_t cell = ZR_CHAR_CELL;
    const std::int32_t pad = 2 * placement::BUTTON_PADDING;
    // The first row traces as follows: "Scene File:" has 11 characters, so its label takes 11 * 6
    // + 6 = 72; the longest line "abcd" makes the field 4 * 6 = 24 wide, and the outer box is 96
    // wide. An empty label takes 0, not 6. A button's label sits inside its field and so adds no
    // label width, tab items stand side by side, and the list box has its label in a row above the
    // field.
    const Row rows[] = {
        {ControlType::Text, text, "Scene File:", 11 * 6 + 6, 4 * 6, 2 * placement::ROW_HEIGHT},
        {ControlType::Info, stringDesc(32), "Path", 4 * 6 + 6, 32 * cell, placement::FIELD_HEIGHT},
        {ControlType::Edit, stringDesc(10), "", 0, 10 * cell, placement::FIELD_HEIGHT},
        {ControlType::Button, simpleDesc(VAL_INTEGER), "Help", 0, 4 * 6 + pad,
         placement::BUTTON_HEIGHT},
        {ControlType::Num, simpleDesc(VAL_INTEGER), "Port #:", 7 * 6 + 6, placement::NUMBER_WIDTH,
         placement::FIELD_HEIGHT},
        {ControlType::Bool, simpleDesc(VAL_BOOLEAN), "On", 2 * 6 + 6, placement::FIELD_HEIGHT,
         placement::FIELD_HEIGHT},
        {ControlType::TabChoice, choice, "", 0, 3 * 6 + pad + 5 * 6 + pad,
         placement::BUTTON_HEIGHT},
        {ControlType::ListBox, listDesc(120, 4, nullptr, nullptr), "Description", 0, 120,
         4 * placement::ROW_HEIGHT + 4, placement::ROW_HEIGHT},
        {ControlType::Area, areaDesc(64, 32), "", 0, 64, 32},
    };
    // The expected top is tracked here independently of the toolkit, starting where the first
    // control must go.
    std::int32_t top = placement::TOP_MARGIN;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.type);
        ControlRecord *control = add(row.type, row.desc, row.label);
        ASSERT_NE(control, nullptr);
        const auto &state = toolkit.controlOf(control);
        EXPECT_EQ(state.type, row.type);
        EXPECT_EQ(state.label, row.label);
        EXPECT_EQ(state.descType, row.desc.type);
        EXPECT_EQ(state.labelWidth, row.labelWidth);
        EXPECT_EQ(state.outer, (Box{placement::LEFT_MARGIN, top, row.labelWidth + row.fieldWidth,
                                    row.labelRow + row.fieldHeight}));
        EXPECT_EQ(state.field, (Box{placement::LEFT_MARGIN + row.labelWidth, top + row.labelRow,
                                    row.fieldWidth, row.fieldHeight}));
        // The next control starts below the whole outer box, including a label row above the
        // field, so a wrong height in one row also shows up as a wrong top in the rows after it.
        top += row.labelRow + row.fieldHeight + placement::CONTROL_GAP;
    }
    // Index 0 is the fixture's panel, and each type was added to it once, so element 0 is that
    // control.
    EXPECT_EQ(toolkit.controlsOfType(0, ControlType::Text)[0]->lines,
              (std::vector<std::string>{"ab", "abcd"}));
    EXPECT_EQ(toolkit.controlsOfType(0, ControlType::TabChoice)[0]->items,
              (std::vector<std::string>{"One", "Three"}));
}

TEST_F(ToolkitControls, NewControlGoesBelowThePreviousOneWhereverItWasMoved) {
    ControlRecord *first = add(ControlType::Area, areaDesc(10, 10), "");
    setInt(first, CA_LEFT, 200);
    setInt(first, CA_TOP, 100);
    ControlRecord *second = add(ControlType::Area, areaDesc(10, 10), "");
    EXPECT_EQ(getInt(second, CA_LEFT), placement::LEFT_MARGIN);
    // The moved area ends at 100 + 10 = 110, and the new one starts one gap below that. Only the
    // vertical position is carried over: its left edge is back at the margin, not at 200.
    EXPECT_EQ(getInt(second, CA_TOP), 110 + placement::CONTROL_GAP);
}

TEST_F(ToolkitControls, AddControlFailsWithoutPanelDescriptorOrKnownType) {
    const ControlDesc desc = simpleDesc(VAL_INTEGER);
    struct Row {
        const char *trace;
        PanelRecord *onPanel;
        const char *type;
        const ControlDesc *desc;
    };
    // Each row spoils exactly one argument and keeps the others valid, so a refusal can only come
    // from that argument.
    const Row rows[] = {{"null panel", nullptr, ZR_BUTTON_CONTROL, &desc},
                        {"unknown type", panel, "SliderControl", &desc},
                        {"null type", panel, nullptr, &desc},
                        {"null descriptor", panel, ZR_BUTTON_CONTROL, nullptr}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.trace);
        EXPECT_EQ(services->addControl(row.onPanel, row.type, row.desc, "X"), nullptr);
    }
    // A refused call leaves no control behind, yet it is still written to the log.
    EXPECT_EQ(toolkit.controlCount(), 0u);
    // A null type is logged as an empty name, which leaves two spaces in the third line. A null
    // descriptor does not appear in the log, so the last line looks like an ordinary failed call.
    EXPECT_EQ(toolkit.callLines("addControl"),
              (std::vector<std::string>{"addControl null ButtonControl \"X\" -> failed",
                                        "addControl p0 SliderControl \"X\" -> failed",
                                        "addControl p0  \"X\" -> failed",
                                        "addControl p0 ButtonControl \"X\" -> failed"}));
}

TEST_F(ToolkitControls, EveryAttributeReadsBackWhatWasSetOrWhatTheControlIs) {
    ControlRecord *edit = add(ControlType::Edit, stringDesc(20), "Name:");
    // "Name:" has five characters, which gives 5 * 6 + 6 = 36.
    const std::int32_t labelWidth = 5 * 6 + 6;
    // Pointer-wide values must survive beyond 32 bits.
    const auto wide = static_cast<std::intptr_t>(0x123456789ABLL);
    struct Row {
        const char *trace;
        std::int32_t code;
        std::intptr_t set; // written first, unless `settable` is false
        bool settable;
        std::intptr_t expected; // what getAttr then gives
    };
    // The rows run in order on one control and build on each other, so they cannot be shuffled
    // freely. Left 100 moves the field to 100 + 36 = 136, and width 200 leaves it 200 - 36 = 164.
    // The read-only rows write 7 and expect the earlier value to remain.
    const Row rows[] = {
        {"left", CA_LEFT, 100, true, 100},
        {"top", CA_TOP, 50, true, 50},
        {"field left follows", CA_FIELD_LEFT, 0, false, 100 + labelWidth},
        {"field top follows", CA_FIELD_TOP, 0, false, 50},
        {"width", CA_WIDTH, 200, true, 200},
        {"field width follows", CA_FIELD_WIDTH, 0, false, 200 - labelWidth},
        {"height", CA_HEIGHT, 30, true, 30},
        {"field height follows", CA_FIELD_HEIGHT, 0, false, 30},
        {"label width", CA_LABEL_WIDTH, 0, false, labelWidth},
        {"field left is read-only", CA_FIELD_LEFT, 7, true, 100 + labelWidth},
        {"label width is read-only", CA_LABEL_WIDTH, 7, true, labelWidth},
        {"integer value", CA_VALUE, -3, true, -3},
        {"user data", CA_USER_DATA, wide, true, wide},
        {"draw handler", CA_DRAW_HANDLER, wide + 1, true, wide + 1},
        {"event handler", CA_EVENT_HANDLER, wide + 2, true, wide + 2},
        {"panel", CA_PANEL, 0, false, reinterpret_cast<std::intptr_t>(panel)},
        {"services", CA_SERVICES, 0, false, reinterpret_cast<std::intptr_t>(services)},
        {"panel is read-only", CA_PANEL, 7, true, reinterpret_cast<std::intptr_t>(panel)},
    };
    // The handler values derived from wide are not addresses of functions. They are only stored
    // and read back here, so nothing in this test may make the toolkit call them.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.trace);
        if (row.settable) {
            setInt(edit, row.code, row.set);
        }
        EXPECT_EQ(getInt(edit, row.code), row.expected);
    }
    const auto &state = toolkit.controlOf(edit);
    // Checked after the loop to show that the later writes, including the refused ones, did not
    // disturb the geometry.
    EXPECT_EQ(state.outer, (Box{100, 50, 200, 30}));
    EXPECT_EQ(state.field, (Box{100 + labelWidth, 50, 200 - labelWidth, 30}));
    EXPECT_EQ(state.userData, wide);
}

TEST_F(ToolkitControls, StringValuesAreBoundedOnSetAndTerminatedOnGet) {
    ControlRecord *edit = add(ControlType::Edit, stringDesc(20), "Name:");
    struct Row {
        const char *trace;
        const char *text;
        std::int32_t size;     // the length the caller claims
        std::int32_t capacity; // of the buffer read into
        const char *expected;
    };
    // Setting stops at the claimed length or at the terminator, whichever comes first. The
    // capacity for reading includes the terminator, so 4 gives "abc" and 1 leaves room for the
    // terminator only. The null text row follows "abcdef" on the same control and therefore also
    // shows that the old text is cleared.
    const Row rows[] = {
        {"whole text", "hello", 5, 512, "hello"},
        {"claimed length shorter", "hello", 3, 512, "hel"},
        {"claimed length beyond the terminator", "hi", 100, 512, "hi"},
        {"buffer too small", "abcdef", 6, 4, "abc"},
        {"buffer of one", "abcdef", 6, 1, ""},
        {"null text", nullptr, 5, 512, ""},
        {"negative size", "abc", -1, 512, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.trace);
        // The value holds a non-const text pointer for both directions, hence the cast. Writing
        // through it here would be undefined, because the rows point to literals.
        ControlValue value{VAL_STRING, {.text = const_cast<char *>(row.text)}, row.size};
        edit->setAttr(edit, CA_VALUE, &value);
        // The buffer is one element longer than the capacity passed on; that last element is the
        // guard checked below.
        std::vector<char> buffer(static_cast<std::size_t>(row.capacity) + 1, '#');
        ControlValue read{VAL_STRING, {.text = buffer.data()}, row.capacity};
        edit->getAttr(edit, CA_VALUE, &read);
        EXPECT_STREQ(buffer.data(), row.expected);
        EXPECT_EQ(buffer.back(), '#'); // nothing written past the capacity
    }
}

TEST_F(ToolkitControls, PanelAttributesUseTheirOwnPassingConventions) {
    ControlRecord *area = add(ControlType::Area, areaDesc(100, 40), "");
    setInt(area, CA_LEFT, 50);
    std::int32_t width = 0;
    // The width is written as a 32-bit integer through the pointer. It follows the rightmost
    // control edge: 50 + 100 = 150, plus one margin.
    services->getPanelAttr(panel, PA_WIDTH, &width);
    EXPECT_EQ(width, 150 + placement::LEFT_MARGIN);

    std::int32_t height = 130;
    // The height is passed by address, unlike the user data and draw handler below, where the
    // pointer argument is itself the value to store.
    services->setPanelAttr(panel, PA_HEIGHT, &height);
    EXPECT_EQ(toolkit.panelHeight(0), 130);

    int marker = 0;
    services->setPanelAttr(panel, PA_USER_DATA, &marker);
    // Any function address serves here, since it is only compared. getInt does not have a draw
    // handler's signature, so this panel must not be drawn.
    services->setPanelAttr(panel, PA_DRAW_HANDLER, reinterpret_cast<void *>(&getInt));
    EXPECT_EQ(toolkit.panel(0).userData, reinterpret_cast<std::intptr_t>(&marker));
    EXPECT_EQ(toolkit.panel(0).drawHandler, reinterpret_cast<std::intptr_t>(&getInt));
    std::intptr_t userData = 0;
    // Reading goes through an address again, and the target must be pointer-wide, not 32 bits as
    // for the width.
    services->getPanelAttr(panel, PA_USER_DATA, &userData);
    EXPECT_EQ(userData, reinterpret_cast<std::intptr_t>(&marker));
}

TEST_F(ToolkitControls, NextControlWalksInAddOrderFromNullBackToNull) {
    const ControlDesc button = simpleDesc(VAL_INTEGER);
    ControlRecord *a = add(ControlType::Button, button, "A");
    ControlRecord *b = add(ControlType::Button, button, "B");
    ControlRecord *c = add(ControlType::Button, button, "C");
    PanelRecord *other = services->createPanel("Other", nullptr);
    ControlRecord *foreign = services->addControl(other, ZR_BUTTON_CONTROL, &button, "D");

    std::vector<ControlRecord *> walk;
    // The size limit ends the loop if the walk ever cycles, so such an error fails the comparison
    // instead of hanging the test.
    for (ControlRecord *at = services->nextControl(panel, nullptr);
         at != nullptr && walk.size() < 10; at = services->nextControl(panel, at)) {
        walk.push_back(at);
    }
    EXPECT_EQ(walk, (std::vector<ControlRecord *>{a, b, c}));
    // A control of another panel is not a valid position in this one, so the walk ends instead of
    // crossing over.
    EXPECT_EQ(services->nextControl(panel, foreign), nullptr);
    EXPECT_EQ(services->nextControl(nullptr, nullptr), nullptr);
    EXPECT_EQ(services->nextControl(other, nullptr), foreign);
    EXPECT_EQ(toolkit.callLines("nextControl").front(), "nextControl p0 null -> c0");
}

TEST_F(ToolkitControls, EveryCallIsLoggedInOrderAndRecordsOutliveThePanel) {
    // Drops the createPanel line left by the fixture, so the expected log starts with the first
    // call below.
    toolkit.clearCalls();
    ControlRecord *edit = add(ControlType::Edit, stringDesc(8), "Name:");
    setText(edit, "abc");
    setInt(edit, CA_LEFT, 0);
    getInt(edit, CA_TOP);
    edit->drawControl(edit, DM_HIDE);
    std::int32_t height = 60;
    services->setPanelAttr(panel, PA_HEIGHT, &height);
    services->destroyPanel(panel);
    // The destroyed panel's pointer is stale: the toolkit refuses it instead of following it.
    const ControlDesc button = simpleDesc(VAL_INTEGER);
    EXPECT_EQ(services->addControl(panel, ZR_BUTTON_CONTROL, &button, "Late"), nullptr);
    // The top of 8 is where the first control is placed. The late addControl is logged with a null
    // panel because the stale pointer no longer matches a live one.
    EXPECT_EQ(toolkit.callLines(), (std::vector<std::string>{
                                       "addControl p0 EditControl \"Name:\" -> c0",
                                       "setAttr c0 CA_VALUE \"abc\"",
                                       "setAttr c0 CA_LEFT 0",
                                       "getAttr c0 CA_TOP -> 8",
                                       "drawControl c0 DM_HIDE",
                                       "setPanelAttr p0 PA_HEIGHT 60",
                                       "destroyPanel p0",
                                       "addControl null ButtonControl \"Late\" -> failed",
                                   }));
    EXPECT_TRUE(toolkit.panel(0).destroyed);
    // Lookups of live records now give null, while the toolkit's own state stays readable by index
    // or label, with the last text and draw mode intact.
    EXPECT_EQ(toolkit.panelRecord(0), nullptr);
    EXPECT_EQ(toolkit.controlRecord(0), nullptr);
    const auto *kept = toolkit.findControl(0, "Name:");
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->alive);
    EXPECT_EQ(kept->text, "abc");
    EXPECT_TRUE(kept->hidden());
}

TEST(ToolkitFailures, InjectedFailuresRefuseExactlyTheirControlsAndPanels) {
    struct Row {
        const char *trace;
        std::function<void(Toolkit &)> arrange;
        std::vector<bool> created; // the panel, then buttons "A", "B", "C"
    };
    // "third call" counts addControl calls, so it hits "C". Where the panel itself is refused, the
    // buttons fail as well, because they are then added to a null panel.
    const Row rows[] = {
        {"none", [](Toolkit &) {}, {true, true, true, true}},
        {"label", [](Toolkit &t) { t.failAddControlLabelled("B"); }, {true, true, false, true}},
        {"type",
         [](Toolkit &t) { t.failAddControlOfType(ControlType::Button); },
         {true, false, false, false}},
        {"third call", [](Toolkit &t) { t.failAddControlCall(3); }, {true, true, true, false}},
        {"every panel",
         [](Toolkit &t) { t.failEveryCreatePanel(true); },
         {false, false, false, false}},
        {"panel title",
         [](Toolkit &t) { t.failCreatePanelTitled("Main"); },
         {false, false, false, false}},
        {"other title",
         [](Toolkit &t) { t.failCreatePanelTitled("Help"); },
         {true, true, true, true}},
    };
    const ControlDesc button = simpleDesc(VAL_INTEGER);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.trace);
        // A new toolkit for each row keeps one row's injected failure and call count out of the
        // next.
        Toolkit toolkit;
        row.arrange(toolkit);
        const PanelServices *services = toolkit.services();
        PanelRecord *panel = services->createPanel("Main", nullptr);
        std::vector<bool> created{panel != nullptr};
        for (const char *label : {"A", "B", "C"}) {
            created.push_back(services->addControl(panel, ZR_BUTTON_CONTROL, &button, label) !=
                              nullptr);
        }
        EXPECT_EQ(created, row.created);
        // In the rows that refuse the panel this passes null, which destroyPanel has to accept.
        services->destroyPanel(panel);
    }
}

TEST(ToolkitFailures, PanelsWithoutSurfaceHaveAZeroSurfaceMember) {
    Toolkit toolkit;
    toolkit.createPanelsWithoutSurface(true);
    PanelRecord *bare = toolkit.services()->createPanel("Bare", nullptr);
    // The setting applies when a panel is created. Switching it off must give the next panel a
    // surface without adding one to bare, which is why both are checked afterwards.
    toolkit.createPanelsWithoutSurface(false);
    PanelRecord *drawn = toolkit.services()->createPanel("Drawn", nullptr);
    EXPECT_EQ(bare->surface, nullptr);
    EXPECT_NE(drawn->surface, nullptr);
    EXPECT_FALSE(toolkit.panelOf(bare).hasSurface);
    toolkit.services()->destroyPanel(bare);
    toolkit.services()->destroyPanel(drawn);
}

} // namespace
