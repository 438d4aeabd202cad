/*
 * Plays scripted user actions on panels and checks what the handlers, the call log and the panel's
 * result show. A script is queued under a panel title before the panel opens; opening takes the
 * next one, plays its actions in order and returns 1 for confirmed or 0 for cancelled. Handlers
 * reach their test through a Recorder passed as user data, and the toolkit through its current
 * instance. Actions that cannot be carried out are logged as refused, and the script goes on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/toolkit/toolkit.h"
#include "tests/standin/toolkit/panel_calls.h"

namespace {

using namespace toolkit_test;
using standin::ControlType;
using standin::Toolkit;
using standin::UserAction;

// Recording fake behind every event handler of these tests (through the user data).
struct Recorder {
    std::vector<std::string> events;
    ControlRecord *nameField = nullptr;
    std::vector<std::int32_t> helpResults;
};

// Builds one text per event from the control's label and its value at that moment, so the tests
// see whether the value was set before the handler ran. The name part appears when a test has set
// nameField.
std::int32_t recordEvent(ControlRecord *control, void *userData) {
    auto *recorder = static_cast<Recorder *>(userData);
    const auto &state = Toolkit::current()->controlOf(control);
    std::string event =
        "event " + state.label + " value " + std::to_string(getInt(control, CA_VALUE));
    if (recorder->nameField != nullptr) {
        event += " name " + getText(recorder->nameField);
    }
    recorder->events.push_back(event);
    return 1;
}

// Opens a Help panel on top, as the export panel's Help button does.
std::int32_t openHelp(ControlRecord *, void *userData) {
    const PanelServices *services = Toolkit::current()->services();
    PanelRecord *help = services->createPanel("Help", nullptr);
    // The null entry ends the list. The array has to live until the panel has been opened and
    // drawn, which happens within this function.
    const char *const lines[] = {"Usage", nullptr};
    ControlDesc desc = simpleDesc(VAL_TEXT);
    desc.shape.text.lines = lines;
    services->addControl(help, ZR_TEXT_CONTROL, &desc, " ");
    // The nested opening plays its whole script before it returns, so its result can be stored at
    // once and the panel destroyed.
    static_cast<Recorder *>(userData)->helpResults.push_back(
        services->openPanel(help, OPEN_FLAGS_NOTE));
    services->destroyPanel(help);
    return 0;
}

class ScriptedUser : public ::testing::Test {
protected:
    // The order of these members matters: services comes from toolkit, and panel is created
    // through services. As the first panel created it is p0 in the call log.
    Toolkit toolkit;
    const PanelServices *services = toolkit.services();
    PanelRecord *panel = services->createPanel("Main", nullptr);
    Recorder recorder;

    // Pass nullptr as handler for a control whose events should go unrecorded. User data and
    // handler travel as integer attributes, hence the casts.
    ControlRecord *add(ControlType type, const ControlDesc &desc, const char *label,
                       EventHandler handler = recordEvent) {
        ControlRecord *control =
            services->addControl(panel, standin::controlTypeName(type), &desc, label);
        setInt(control, CA_USER_DATA, reinterpret_cast<std::intptr_t>(&recorder));
        setInt(control, CA_EVENT_HANDLER, reinterpret_cast<std::intptr_t>(handler));
        return control;
    }
    std::int32_t open() { return services->openPanel(panel, OPEN_FLAGS_DIALOG); }
};

TEST_F(ScriptedUser, TypesPressesAndConfirms) {
    recorder.nameField = add(ControlType::Edit, stringDesc(32), "Name:", nullptr);
    add(ControlType::Button, simpleDesc(VAL_INTEGER), "Go");
    // The second press comes after the confirmation and is not played, so one Go event is
    // expected, and its text shows that the typed name was already in place. The script still
    // counts as used up: none is pending afterwards.
    toolkit.script("Main", {UserAction::type("Name:", "My Shot"), UserAction::press("Go"),
                            UserAction::confirm(), UserAction::press("Go")});
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"event Go value 0 name My Shot"}));
    EXPECT_EQ(getText(recorder.nameField), "My Shot");
    EXPECT_EQ(toolkit.panelCallLines(0, "user"),
              (std::vector<std::string>{"user p0 type \"Name:\" \"My Shot\"",
                                        "user p0 press \"Go\"", "user p0 confirm"}));
    // Name is control c0 and Go is c1. Typing into c0 calls nothing, as it has no handler.
    EXPECT_EQ(toolkit.callLines("eventHandler"), (std::vector<std::string>{"eventHandler c1"}));
    EXPECT_EQ(toolkit.pendingScripts("Main"), 0u);
}

TEST_F(ScriptedUser, CancelEndsThePanelWithZero) {
    add(ControlType::Button, simpleDesc(VAL_INTEGER), "Go");
    toolkit.script("Main", {UserAction::cancel(), UserAction::press("Go")});
    EXPECT_EQ(open(), 0);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(toolkit.panel(std::size_t{0}).lastConfirmed, false);
    EXPECT_EQ(toolkit.callLines("closePanel"), (std::vector<std::string>{"closePanel p0 -> 0"}));
}

TEST_F(ScriptedUser, EachOpeningTakesTheNextScriptAndNoScriptConfirms) {
    toolkit.script("Main", {UserAction::cancel()});
    toolkit.script("Main", {UserAction::redraw()}); // ends without a verdict: confirmed
    // The first opening takes the cancel script, the second the redraw script, and the third finds
    // none left, which gives 0, 1 and 1.
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(toolkit.panel(std::size_t{0}).opens, 3);
}

TEST_F(ScriptedUser, HiddenDisabledOrMissingControlsCannotBeOperated) {
    struct Row {
        const char *trace;
        std::int32_t mode; // drawn in this mode before opening
        UserAction action;
        const char *reason;
    };
    const Row rows[] = {
        {"hidden", DM_HIDE, UserAction::press("Target"), "hidden"},
        {"disabled", DM_DISABLED, UserAction::setValue("Target", 1), "disabled"},
        {"missing", DM_NORMAL, UserAction::type("Nothing", "x"), "no such control"},
        {"no area", DM_NORMAL, UserAction::clickArea(0), "no such control"},
        {"no tabs", DM_NORMAL, UserAction::pickTab(1), "no such control"},
    };
    ControlRecord *target = add(ControlType::Bool, simpleDesc(VAL_BOOLEAN), "Target");
    for (const Row &row : rows) {
        SCOPED_TRACE(row.trace);
        // Without this the refusals of earlier rows would still be in the log, and each row
        // expects exactly one.
        toolkit.clearCalls();
        target->drawControl(target, row.mode);
        toolkit.script("Main", {row.action});
        EXPECT_EQ(open(), 1);
        EXPECT_EQ(toolkit.callLines("refused"),
                  (std::vector<std::string>{"refused p0 " + row.action.describe() + " (" +
                                            row.reason + ")"}));
    }
    EXPECT_TRUE(recorder.events.empty());
    // The refused setValue of the disabled row must not have reached the control.
    EXPECT_EQ(getInt(target, CA_VALUE), 0);
}

TEST_F(ScriptedUser, TabsAreasAndListsCallTheirHandlersWithTheNewValue) {
    const char *const tabs[] = {"A", "B", "C", nullptr};
    ControlDesc choice = simpleDesc(VAL_CHOICE);
    choice.shape.choice.items = tabs;
    add(ControlType::TabChoice, choice, "Pages");
    add(ControlType::Area, areaDesc(8, 8), "first");
    add(ControlType::Area, areaDesc(8, 8), "second");
    add(ControlType::ListBox,
        listDesc(
            10, 2, [](void *) { return 3; }, [](void *, std::int32_t) { return "row"; }),
        "Description");
    add(ControlType::Num, simpleDesc(VAL_INTEGER), "Port #:");
    // Indexes start at 0: clickArea(1) is the area labelled second, and with three tabs and three
    // rows the last valid index is 2. The two actions with index 3 are refused, so six actions
    // leave four events.
    toolkit.script("Main",
                   {UserAction::pickTab(2), UserAction::clickArea(1),
                    UserAction::clickList("Description", 2), UserAction::setValue("Port #:", 8080),
                    UserAction::pickTab(3), UserAction::clickList("Description", 3)});
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"event Pages value 2", "event second value 0",
                                        "event Description value 2", "event Port #: value 8080"}));
    EXPECT_EQ(toolkit.callLines("refused"),
              (std::vector<std::string>{"refused p0 pickTab 3 (no such tab)",
                                        "refused p0 clickList \"Description\" 3 (no such row)"}));
}

TEST_F(ScriptedUser, APanelOpenedFromAHandlerPlaysItsOwnScript) {
    add(ControlType::Button, simpleDesc(VAL_INTEGER), "Help", openHelp);
    // Each press creates a new Help panel, p1 and then p2. Scripts belong to the title and not to
    // one panel, so the first takes the cancel and the second the confirmation, while Main's
    // script resumes after each.
    toolkit.script("Main",
                   {UserAction::press("Help"), UserAction::press("Help"), UserAction::confirm()});
    toolkit.script("Help", {UserAction::cancel()});
    toolkit.script("Help", {UserAction::confirm()});
    EXPECT_EQ(open(), 1);
    EXPECT_EQ(recorder.helpResults, (std::vector<std::int32_t>{0, 1}));
    // Index 1 is the second panel of that title; its state can still be looked up after it was
    // destroyed.
    ASSERT_NE(toolkit.findPanel("Help", 1), nullptr);
    EXPECT_TRUE(toolkit.findPanel("Help", 1)->destroyed);
    EXPECT_EQ(toolkit.callLines("openPanel"),
              (std::vector<std::string>{"openPanel p0 3", "openPanel p1 1", "openPanel p2 1"}));
}

TEST_F(ScriptedUser, ThePictureShownIsTheSurfaceWhenThePanelClosed) {
    ControlRecord *area = add(ControlType::Area, areaDesc(20, 20), "");
    // Replaces the recording handler set by add. The plus sign turns the lambda into a plain
    // function pointer, which can be cast to an integer.
    setInt(area, CA_EVENT_HANDLER,
           reinterpret_cast<std::intptr_t>(+[](ControlRecord *control, void *) -> std::int32_t {
               ControlValue owner{VAL_INTEGER, {0}, 0};
               control->getAttr(control, CA_PANEL, &owner);
               Toolkit::current()->services()->drawServices->drawBorder(
                   reinterpret_cast<PanelRecord *>(owner.value.integer), BORDER_HIGHLIGHT, 9, 9, 18,
                   18);
               return 0;
           }));
    toolkit.script("Main", {UserAction::clickArea(0), UserAction::confirm()});
    EXPECT_EQ(open(), 1);
    // The border's top left corner was drawn by the handler during the script, so finding it here
    // shows that the picture dates from the closing and not from the first drawing.
    EXPECT_EQ(toolkit.panel(std::size_t{0}).shown.at(9, 9), standin::palette::highlightAt(9, 9));
    EXPECT_EQ(toolkit.panel(std::size_t{0}).shown.pixels, toolkit.surfacePicture(0).pixels);
}

} // namespace
