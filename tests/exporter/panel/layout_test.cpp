// The layout helpers against recording fake controls: every attribute set and every drawing
// call is logged in order, so the move rule (left first, then top) is checked exactly.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "panelkit/layout.h"

namespace {

// Controls and panels append to this one log, so a test can check the order of calls across
// several objects. It has to be emptied before each scenario.
std::vector<std::string> g_log;

// Codes without a name here are logged as plain numbers, so an unexpected attribute write still
// shows up in a failed comparison.
std::string codeName(std::int32_t code) {
    switch (code) {
    case CA_LEFT: return "LEFT";
    case CA_TOP: return "TOP";
    case CA_WIDTH: return "WIDTH";
    case CA_HEIGHT: return "HEIGHT";
    default: return std::to_string(code);
    }
}

// The layout code sees only the base record and its two function pointers. Those pointers lead
// back here, where the downcast is valid only because every record passed in is a FakeControl.
struct FakeControl : ControlRecord {
    std::string name;
    std::map<std::int32_t, intptr_t> attrs;

    static FakeControl &of(ControlRecord *control) { return *static_cast<FakeControl *>(control); }
    static void get(ControlRecord *control, std::int32_t code, ControlValue *value) {
        // Reads are not logged. A code that was never set is inserted by the map with value 0, so
        // absent attributes read as zero.
        value->value.integer = of(control).attrs[code];
    }
    static void set(ControlRecord *control, std::int32_t code, ControlValue *value) {
        FakeControl &fake = of(control);
        // Logged even when the value does not change, which lets tests see a left position being
        // written back unmodified.
        g_log.push_back(fake.name + " " + codeName(code) + " " +
                        std::to_string(value->value.integer));
        fake.attrs[code] = value->value.integer;
    }

    // Starting attributes go straight into the map rather than through set, so building a control
    // leaves the log untouched.
    FakeControl(std::string controlName, std::int32_t left, std::int32_t top, std::int32_t width,
                std::int32_t height, std::int32_t labelWidth = 0)
        : ControlRecord{nullptr, get, set},
          name(std::move(controlName)), attrs{{CA_LEFT, left},
                                              {CA_TOP, top},
                                              {CA_WIDTH, width},
                                              {CA_HEIGHT, height},
                                              {CA_LABEL_WIDTH, labelWidth}} {}
};

// A panel of fake controls whose toolkit records drawing.
struct FakePanel {
    PanelRecord record{};
    std::vector<FakeControl *> controls;

    // The toolkit callbacks are plain function pointers with no context argument, so next finds
    // its controls through this pointer. Only one FakePanel may be alive at a time.
    static FakePanel *s_current;

    // Null asks for the first control, and a control asks for its successor. The last one, or one
    // not adopted, gives null, which ends a walk.
    static ControlRecord *next(PanelRecord *, ControlRecord *control) {
        auto &all = s_current->controls;
        if (control == nullptr) {
            return all.empty() ? nullptr : all.front();
        }
        for (std::size_t i = 0; i + 1 < all.size(); ++i) {
            if (all[i] == control) {
                return all[i + 1];
            }
        }
        return nullptr;
    }
    static void drawLine(PanelRecord *, std::int32_t colour, std::int32_t x1, std::int32_t y1,
                         std::int32_t x2, std::int32_t y2) {
        g_log.push_back("line " + std::to_string(colour) + " " + std::to_string(x1) + "," +
                        std::to_string(y1) + "-" + std::to_string(x2) + "," + std::to_string(y2));
    }
    static void drawBorder(PanelRecord *, std::int32_t style, std::int32_t x, std::int32_t y,
                           std::int32_t w, std::int32_t h) {
        g_log.push_back("border " + std::to_string(style) + " " + std::to_string(x) + " " +
                        std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h));
    }

    DrawServices draw{nullptr, drawLine, drawBorder};
    // Slots are filled by position, and the null ones would crash if called. The draw pointer
    // refers to this same object, so a copied panel would still point at the original's drawing
    // table.
    PanelServices services{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, next, &draw};

    FakePanel() { s_current = this; }
    ~FakePanel() { s_current = nullptr; }

    // Stores the panel and toolkit addresses as integer attributes, which is how helpers given
    // only a control reach them. The control is kept by raw pointer and must outlive any walk over
    // the panel.
    void adopt(FakeControl &control) {
        controls.push_back(&control);
        control.attrs[CA_SERVICES] = reinterpret_cast<intptr_t>(&services);
        control.attrs[CA_PANEL] = reinterpret_cast<intptr_t>(&record);
    }
};
FakePanel *FakePanel::s_current = nullptr;

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
};

// Each move must write left and then top, even though top keeps its value of 7.
TEST_F(LayoutTest, SingleControlMovesSetLeftThenTop) {
    struct Case {
        const char *label;
        std::int32_t left, width, labelWidth;
        void (*move)(ControlRecord *);
        std::vector<std::string> expected;
    };
    // Centering adds half the spare width to the current left: (100 - 51) / 2 gives 24, and 10 +
    // (100 - 50) / 2 gives 35. For width 151 the result is -25, where rounding down would give
    // -26. Column alignment shifts left by column minus label width: 8 + (80 - 30) = 58 and 8 +
    // (20 - 30) = -2.
    const std::vector<Case> cases = {
        {"center 51 in 100 truncates",
         0,
         51,
         0,
         [](ControlRecord *c) { panelkit::centerInWidth(100, c); },
         {"c LEFT 24", "c TOP 7"}},
        {"center wider than the width truncates toward zero",
         0,
         151,
         0,
         [](ControlRecord *c) { panelkit::centerInWidth(100, c); },
         {"c LEFT -25", "c TOP 7"}},
        {"center keeps the offset",
         10,
         50,
         0,
         [](ControlRecord *c) { panelkit::centerInWidth(100, c); },
         {"c LEFT 35", "c TOP 7"}},
        {"column equal to the label width stays",
         8,
         90,
         30,
         [](ControlRecord *c) { panelkit::alignLabelColumn(30, c); },
         {"c LEFT 8", "c TOP 7"}},
        {"column right of the label moves right",
         8,
         90,
         30,
         [](ControlRecord *c) { panelkit::alignLabelColumn(80, c); },
         {"c LEFT 58", "c TOP 7"}},
        {"column left of the label moves left",
         8,
         90,
         30,
         [](ControlRecord *c) { panelkit::alignLabelColumn(20, c); },
         {"c LEFT -2", "c TOP 7"}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        g_log.clear();
        // Moves change the stored attributes, so each row starts from a new control.
        FakeControl control("c", row.left, 7, row.width, 20, row.labelWidth);
        row.move(&control);
        EXPECT_EQ(g_log, row.expected);
    }
}

// A null on either side of placeBelow must suppress the whole move, including the write-back of
// left.
TEST_F(LayoutTest, NullControlsMoveNothing) {
    FakeControl control("c", 1, 2, 3, 4);
    panelkit::centerInWidth(100, nullptr);
    panelkit::alignLabelColumn(40, nullptr);
    panelkit::placeBelow(nullptr, &control);
    panelkit::placeBelow(&control, nullptr);
    EXPECT_TRUE(g_log.empty());
}

TEST_F(LayoutTest, PlaceBelowWritesLeftBackThenSetsTop) {
    FakeControl above("a", 5, 40, 100, 18);
    FakeControl control("c", 12, 3, 50, 20);
    panelkit::placeBelow(&above, &control);
    // The new top is the upper control's bottom edge, 40 + 18 = 58, with no gap. Left stays at the
    // control's own 12 and does not follow the upper control's 5.
    EXPECT_EQ(g_log, (std::vector<std::string>{"c LEFT 12", "c TOP 58"}));
}

TEST_F(LayoutTest, PlaceInRowLinesControlsUpWithoutGaps) {
    struct Case {
        const char *label;
        int present; // how many controls after the first are passed before the first null
        std::vector<std::string> expected;
    };
    // Each left is the previous control's left plus its width: 10 + 100 = 110, then 150, 155, 175
    // and 176. Every top comes from the first control's 30, and earlier positions such as d's left
    // of 7 are overwritten.
    const std::vector<Case> cases = {
        {"second null moves nothing", 0, {}},
        {"third null places only the second", 1, {"b LEFT 110", "b TOP 30"}},
        {"all six",
         5,
         {"b LEFT 110", "b TOP 30", "c LEFT 150", "c TOP 30", "d LEFT 155", "d TOP 30",
          "e LEFT 175", "e TOP 30", "f LEFT 176", "f TOP 30"}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        g_log.clear();
        FakeControl a("a", 10, 30, 100, 20);
        FakeControl b("b", 0, 0, 40, 20);
        FakeControl c("c", 0, 99, 5, 20);
        FakeControl d("d", 7, 0, 20, 20);
        FakeControl e("e", 0, 0, 1, 20);
        FakeControl f("f", 0, 0, 9, 20);
        std::vector<ControlRecord *> rest{&b, &c, &d, &e, &f};
        // Nulls everything from index present onward, so 1 keeps only b and 5 keeps them all.
        for (std::size_t i = static_cast<std::size_t>(row.present); i < rest.size(); ++i) {
            rest[i] = nullptr;
        }
        panelkit::placeInRow(&a, rest[0], rest[1], rest[2], rest[3], rest[4]);
        EXPECT_EQ(g_log, row.expected);
    }
}

// A non-null control after a gap must stay where it is, unlike in frameControls, which skips nulls
// and carries on.
TEST_F(LayoutTest, PlaceInRowStopsAtTheFirstNull) {
    FakeControl a("a", 0, 0, 10, 20);
    FakeControl b("b", 0, 0, 10, 20);
    FakeControl d("d", 0, 0, 10, 20);
    panelkit::placeInRow(&a, &b, nullptr, &d);
    EXPECT_EQ(g_log, (std::vector<std::string>{"b LEFT 10", "b TOP 0"}));
}

TEST_F(LayoutTest, FrameControlsDrawsOneGroupBorderAroundThem) {
    FakePanel panel;
    FakeControl first("a", 10, 20, 100, 18);
    FakeControl wide("b", 5, 50, 200, 18);
    FakeControl high("c", 30, 12, 10, 90);
    // Only the first control is adopted, so the border can be drawn only if the panel and toolkit
    // are taken from it. The others have neither attribute.
    panel.adopt(first);
    struct Case {
        const char *label;
        std::vector<ControlRecord *> others;
        std::string expected;
    };
    // Together the three boxes span 5 to 205 across and 12 to 102 down, which gives the expected
    // 200 by 90. The left edge comes from b and the top from c, so every control has to be
    // counted.
    const std::vector<Case> cases = {
        {"only the first frames its own box", {}, "border 1 10 20 100 18"},
        {"nulls are skipped, the rest still count",
         {nullptr, &wide, nullptr, &high, nullptr},
         "border 1 5 12 200 90"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        g_log.clear();
        std::vector<ControlRecord *> others = row.others;
        // Pads with nulls so that all five indexes read below exist.
        others.resize(5, nullptr);
        panelkit::frameControls(&first, others[0], others[1], others[2], others[3], others[4]);
        EXPECT_EQ(g_log, (std::vector<std::string>{row.expected}));
    }
}

TEST_F(LayoutTest, DrawingNeedsThePanelAndItsToolkit) {
    FakePanel panel;
    // Clears one of the two attributes at a time, since either one missing must stop both helpers
    // before they draw.
    for (const std::int32_t missing : {CA_PANEL, CA_SERVICES}) {
        SCOPED_TRACE(missing);
        g_log.clear();
        FakeControl control("a", 1, 2, 3, 4);
        panel.adopt(control);
        control.attrs[missing] = 0;
        panelkit::frameControls(&control);
        panelkit::outlineControl(&control);
        EXPECT_TRUE(g_log.empty());
    }
}

TEST_F(LayoutTest, OutlineControlDrawsOuterThenFieldBoxInOrder) {
    FakePanel panel;
    FakeControl control("a", 10, 20, 100, 18, 30);
    control.attrs[CA_FIELD_LEFT] = 40;
    control.attrs[CA_FIELD_TOP] = 21;
    control.attrs[CA_FIELD_WIDTH] = 70;
    control.attrs[CA_FIELD_HEIGHT] = 16;
    panel.adopt(control);
    panelkit::outlineControl(&control);
    // The outer box spans 10 to 110 and 20 to 38, with an extra vertical at 40 where the 30 wide
    // label ends and the field begins. The field box follows, ending at 40 + 70 = 110 and 21 + 16
    // = 37. Within each box the horizontals come before the verticals.
    EXPECT_EQ(g_log, (std::vector<std::string>{"line 4100 10,20-110,20", "line 4100 10,38-110,38",
                                               "line 4100 10,20-10,38", "line 4100 40,20-40,38",
                                               "line 4100 110,20-110,38", "line 4105 40,21-110,21",
                                               "line 4105 40,37-110,37", "line 4105 40,21-40,37",
                                               "line 4105 110,21-110,37"}));
}

TEST_F(LayoutTest, OutlineAllControlsGoesFirstToLast) {
    FakePanel panel;
    FakeControl first("a", 0, 0, 1, 1);
    FakeControl second("b", 5, 5, 1, 1);
    panel.adopt(first);
    panel.adopt(second);
    panelkit::outlineAllControls(&panel.services, &panel.record);
    // Each control produces nine lines, so entry 9 is the first line of the second control.
    ASSERT_EQ(g_log.size(), 18u);
    EXPECT_EQ(g_log[0], "line 4100 0,0-1,0");
    EXPECT_EQ(g_log[9], "line 4100 5,5-6,5");
}

TEST_F(LayoutTest, WidestLabelAndControlWalkEveryControl) {
    FakePanel panel;
    // With no controls adopted, the walk ends at once and both maximums are 0.
    EXPECT_EQ(panelkit::widestLabel(&panel.services, &panel.record), 0);
    EXPECT_EQ(panelkit::widestControl(&panel.services, &panel.record), 0);
    FakeControl a("a", 0, 0, 120, 1, 30);
    FakeControl b("b", 0, 0, 80, 1, 66);
    FakeControl c("c", 0, 0, 140, 1, 12);
    panel.adopt(a);
    panel.adopt(b);
    panel.adopt(c);
    // The widest label belongs to b and the widest control to c, so neither result can come from
    // looking at the first control alone or from reusing one control's pair of values.
    EXPECT_EQ(panelkit::widestLabel(&panel.services, &panel.record), 66);
    EXPECT_EQ(panelkit::widestControl(&panel.services, &panel.record), 140);
}

} // namespace
