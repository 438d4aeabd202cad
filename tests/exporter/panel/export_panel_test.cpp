// The main export panel through the headless toolkit: what it adds, where it moves it, what
// it reads back and derives, and how it fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/exporter/panel/panel_rig.h"

namespace {

using exporter::ExportJob;
using standin::ControlType;
using standin::UserAction;
using namespace testsupport;

// In the order the panel adds them, which is also the order of the first round of moves. Help and
// About are left out because they are added later and have no part in the column width.
const std::vector<std::string> MAIN_LABELS = {SCENE_LABEL,   CONTENT_PATH_LABEL, CHANGE_LABEL,
                                              PROJECT_LABEL, DELIVERY_LABEL,     SITE_LABEL,
                                              PORT_LABEL,    LOGIN_LABEL,        PASSWORD_LABEL};

// Whatever is not CA_LEFT reads as TOP, so callers must filter out other codes first, as moves
// does.
std::string codeName(std::int32_t code) { return code == CA_LEFT ? "LEFT" : "TOP"; }

// Every move the module made on the panel's controls, as "label LEFT value".
std::vector<std::string> moves(const PanelRig &rig) {
    std::vector<std::string> lines;
    for (const standin::ToolkitCall &call : rig.toolkit.calls()) {
        if (call.op == "setAttr" && (call.code == CA_LEFT || call.code == CA_TOP)) {
            lines.push_back(rig.toolkit.control(call.control).label + " " + codeName(call.code) +
                            " " + std::to_string(call.value));
        }
    }
    return lines;
}

TEST(ExportPanelTest, AddsTheControlsWithTheirDescriptorsAndValues) {
    PanelRig rig;
    ASSERT_EQ(rig.run({UserAction::confirm()}), 1);
    const standin::PanelState &panel = rig.toolkit.panel(rig.panelId());
    // The nine main controls, then About and Help.
    ASSERT_EQ(panel.controls.size(), 11u);

    struct Case {
        const char *label;
        ControlType type;
        std::int32_t descType;
        std::int32_t descWidth;
    };
    // Compared by index with the panel's controls, so the rows must stay in the order of creation.
    // Only the string controls ask for a width; the others leave it at 0.
    const std::vector<Case> cases = {
        {SCENE_LABEL, ControlType::Text, VAL_TEXT, 0},
        {CONTENT_PATH_LABEL, ControlType::Info, VAL_STRING, 32},
        {CHANGE_LABEL, ControlType::Button, VAL_INTEGER, 0},
        {PROJECT_LABEL, ControlType::Edit, VAL_STRING, 32},
        {DELIVERY_LABEL, ControlType::Bool, VAL_BOOLEAN, 0},
        {SITE_LABEL, ControlType::Edit, VAL_STRING, 32},
        {PORT_LABEL, ControlType::Num, VAL_INTEGER, 0},
        {LOGIN_LABEL, ControlType::Edit, VAL_STRING, 32},
        {PASSWORD_LABEL, ControlType::Edit, VAL_STRING, 32},
        {"About", ControlType::Button, VAL_INTEGER, 0},
        {"Help", ControlType::Button, VAL_INTEGER, 0},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].label);
        const standin::ControlState &control = rig.toolkit.control(panel.controls[i]);
        EXPECT_EQ(control.label, cases[i].label);
        EXPECT_EQ(control.type, cases[i].type);
        EXPECT_EQ(control.descType, cases[i].descType);
        EXPECT_EQ(control.descWidth, cases[i].descWidth);
    }

    EXPECT_EQ(rig.control(SCENE_LABEL).lines, (std::vector<std::string>{"shot.zrs"}));
    EXPECT_EQ(rig.control(CONTENT_PATH_LABEL).text, "Z:\\tmp");
    EXPECT_EQ(rig.control(PROJECT_LABEL).text, "change_me");
    EXPECT_EQ(rig.control(DELIVERY_LABEL).value, 0);
    EXPECT_EQ(rig.control(SITE_LABEL).text, "site.example.org");
    EXPECT_EQ(rig.control(PORT_LABEL).value, 2121);
    EXPECT_EQ(rig.control(LOGIN_LABEL).text, "me");
    EXPECT_EQ(rig.control(PASSWORD_LABEL).text, "pw");

    // User data is an integer that holds an address. About and Help carry the host's lookup
    // function, whereas Change and the delivery toggle carry the same record as the panel, so that
    // their handlers work on the same controls and job.
    const auto lookupData = reinterpret_cast<std::intptr_t>(rig.host.lookupFunction());
    // The panel's own record of its controls and job, shared by its handlers.
    const std::intptr_t panelData = panel.userData;
    EXPECT_NE(panelData, 0);
    EXPECT_NE(panelData, lookupData);
    EXPECT_EQ(rig.control(CHANGE_LABEL).userData, panelData);
    EXPECT_EQ(rig.control(DELIVERY_LABEL).userData, panelData);
    EXPECT_EQ(rig.control("About").userData, lookupData);
    EXPECT_EQ(rig.control("Help").userData, lookupData);
    EXPECT_NE(panel.drawHandler, 0);

    // User data before the handler, for every control that has both.
    std::vector<std::string> handlerSets;
    // Data has to be set first: once a handler is in place it may be called, and it would then
    // find no record behind the control. The list is compared whole, so a handler on a further
    // control would also show up.
    for (const standin::ToolkitCall &call : rig.toolkit.calls()) {
        if (call.op == "setAttr" && (call.code == CA_USER_DATA || call.code == CA_EVENT_HANDLER)) {
            handlerSets.push_back(rig.toolkit.control(call.control).label +
                                  (call.code == CA_USER_DATA ? " data" : " handler"));
        }
    }
    EXPECT_EQ(handlerSets,
              (std::vector<std::string>{
                  CHANGE_LABEL + std::string(" data"), CHANGE_LABEL + std::string(" handler"),
                  DELIVERY_LABEL + std::string(" data"), DELIVERY_LABEL + std::string(" handler"),
                  "About data", "About handler", "Help data", "Help handler"}));
}

TEST(ExportPanelTest, LaysTheControlsOutInTheExactOrderOfMoves) {
    PanelRig rig;
    ASSERT_EQ(rig.run({UserAction::confirm()}), 1);
    const standin::PanelState &panel = rig.toolkit.panel(rig.panelId());

    // Where the toolkit put each control before any move: stacked top to bottom.
    std::map<std::string, std::int32_t> placedTop;
    // The controls have been moved by the time the test looks at them, so their first positions
    // are worked out again from the heights, which the moves leave alone. Each control starts one
    // gap below the bottom of the one before it.
    std::int32_t top = standin::placement::TOP_MARGIN;
    for (const std::size_t id : panel.controls) {
        const standin::ControlState &control = rig.toolkit.control(id);
        placedTop[control.label] = top;
        top += control.outer.height + standin::placement::CONTROL_GAP;
    }
    // The widest label of the nine sets the column. The delivery toggle counts here although it is
    // not aligned below.
    std::int32_t column = 0;
    for (const std::string &label : MAIN_LABELS) {
        column = std::max(column, rig.control(label).labelWidth);
    }
    const std::int32_t margin = standin::placement::LEFT_MARGIN;
    // Shifts a control right by what its label lacks in width, so that the fields start at one
    // line. With a margin of 8, a column of 100 and a label of 60, left is 48 and the label ends
    // at 108, which is margin plus column. Top is repeated unchanged.
    const auto aligned = [&](const std::string &label) {
        return std::vector<std::string>{
            label + " LEFT " + std::to_string(margin + column - rig.control(label).labelWidth),
            label + " TOP " + std::to_string(placedTop[label])};
    };
    std::vector<std::string> expected;
    for (const std::string &label : MAIN_LABELS) {
        if (label != DELIVERY_LABEL) {
            const auto lines = aligned(label);
            expected.insert(expected.end(), lines.begin(), lines.end());
        }
    }
    const standin::ControlState &help = rig.control("Help");
    const standin::ControlState &about = rig.control("About");
    const standin::ControlState &project = rig.control(PROJECT_LABEL);
    // Read after the run, but still valid for the expected moves: the project field is not moved
    // again after its alignment.
    const std::int32_t buttonsTop = project.outer.bottom();
    // The second round overrides part of the first. The scene text goes to the left edge, Change
    // to the column, and the delivery controls to the corner, where they end up hidden. About
    // moves twice: first beside Help at Help's old height, then along with Help to the row below
    // the project field.
    const std::vector<std::string> rest = {
        "About LEFT " + std::to_string(margin + help.outer.width),
        "About TOP " + std::to_string(placedTop["Help"]),
        std::string(SCENE_LABEL) + " LEFT 0",
        std::string(SCENE_LABEL) + " TOP " + std::to_string(placedTop[SCENE_LABEL]),
        std::string(CHANGE_LABEL) + " LEFT " + std::to_string(column),
        std::string(CHANGE_LABEL) + " TOP " + std::to_string(placedTop[CHANGE_LABEL]),
        std::string(DELIVERY_LABEL) + " LEFT 0",
        std::string(DELIVERY_LABEL) + " TOP 0",
        std::string(SITE_LABEL) + " LEFT 0",
        std::string(SITE_LABEL) + " TOP 0",
        std::string(LOGIN_LABEL) + " LEFT 0",
        std::string(LOGIN_LABEL) + " TOP 0",
        std::string(PASSWORD_LABEL) + " LEFT 0",
        std::string(PASSWORD_LABEL) + " TOP 0",
        std::string(PORT_LABEL) + " LEFT 0",
        std::string(PORT_LABEL) + " TOP 0",
        "Help LEFT " + std::to_string(margin),
        "Help TOP " + std::to_string(buttonsTop),
        "About LEFT " + std::to_string(margin + help.outer.width),
        "About TOP " + std::to_string(buttonsTop),
    };
    expected.insert(expected.end(), rest.begin(), rest.end());
    // The whole sequence is compared, not just the final places, so an added, dropped or reordered
    // move fails even when the picture is the same.
    EXPECT_EQ(moves(rig), expected);

    // What the user sees: fields in one column, Help and About side by side under the project
    // name, the panel ending one button height below them.
    for (const char *label : {CONTENT_PATH_LABEL, PROJECT_LABEL}) {
        SCOPED_TRACE(label);
        // Just these two keep their alignment to the end; the other main controls are moved again
        // in the second round or were never aligned.
        EXPECT_EQ(rig.control(label).field.left, margin + column);
    }
    EXPECT_EQ(rig.control(SCENE_LABEL).outer.left, 0);
    EXPECT_EQ(rig.control(CHANGE_LABEL).outer.left, column);
    EXPECT_EQ(about.outer.left, help.outer.right());
    EXPECT_EQ(about.outer.top, help.outer.top);
    EXPECT_EQ(help.outer.top, project.outer.bottom());
    // Twice the button height: one for the row of buttons and one for the space under it.
    EXPECT_EQ(panel.height, buttonsTop + 2 * about.outer.height);
}

TEST(ExportPanelTest, KeepsTheDeliverySectionDisabledAndHidden) {
    PanelRig rig;
    ASSERT_EQ(rig.run({UserAction::confirm()}), 1);
    std::vector<std::string> draws;
    for (const standin::ToolkitCall &call : rig.toolkit.calls()) {
        if (call.op == "drawControl") {
            draws.push_back(rig.toolkit.control(call.control).label + " " +
                            standin::drawModeName(call.code));
        }
    }
    // Two passes in the same field order. The four fields are first disabled to match the toggle
    // being off, then the toggle and the fields are hidden, so hidden is the mode that stays.
    const std::vector<std::string> expected = {
        std::string(SITE_LABEL) + " DM_DISABLED",     std::string(LOGIN_LABEL) + " DM_DISABLED",
        std::string(PASSWORD_LABEL) + " DM_DISABLED", std::string(PORT_LABEL) + " DM_DISABLED",
        std::string(DELIVERY_LABEL) + " DM_HIDE",     std::string(SITE_LABEL) + " DM_HIDE",
        std::string(LOGIN_LABEL) + " DM_HIDE",        std::string(PASSWORD_LABEL) + " DM_HIDE",
        std::string(PORT_LABEL) + " DM_HIDE"};
    EXPECT_EQ(draws, expected);
    EXPECT_EQ(rig.job.choices.deliveryEnabled, 0);
}

TEST(ExportPanelTest, DrawsTwoSeparatorsAcrossThePanel) {
    PanelRig rig;
    ASSERT_EQ(rig.run({UserAction::confirm()}), 1);
    const std::size_t panelId = rig.panelId();
    const std::int32_t width = rig.toolkit.panelWidth(panelId);
    // Starting at 2 with a length of the panel width minus 4 leaves a gap of 2 at both ends. The
    // first line lies 4 above the content path, the second exactly at the top of Help.
    const std::string prefix = "drawBorder p" + std::to_string(panelId) + " 0 2 ";
    EXPECT_EQ(rig.toolkit.panelCallLines(panelId, "drawBorder"),
              (std::vector<std::string>{
                  prefix + std::to_string(rig.control(CONTENT_PATH_LABEL).outer.top - 4) + " " +
                      std::to_string(width - 4) + " 0",
                  prefix + std::to_string(rig.control("Help").outer.top) + " " +
                      std::to_string(width - 4) + " 0"}));
}

TEST(ExportPanelTest, FailedControlsReportTheLastFailureCode) {
    struct Case {
        const char *label;
        std::vector<std::string> failing;
        const char *code;
        std::size_t attempted;
    };
    // A failed control does not stop the ones after it: all nine are attempted, and only then is
    // the result looked at, so About and Help are tried just when the nine succeeded. That gives 9
    // or 11 attempts. Each failure overwrites the code before it, so Change (80) and login (40)
    // together report 40. The content path and the project name share code 85, so the message
    // cannot tell them apart.
    const std::vector<Case> cases = {
        {"scene text", {SCENE_LABEL}, "10", 9},
        {"content path", {CONTENT_PATH_LABEL}, "85", 9},
        {"change button", {CHANGE_LABEL}, "80", 9},
        {"project name", {PROJECT_LABEL}, "85", 9},
        {"delivery toggle", {DELIVERY_LABEL}, "20", 9},
        {"site", {SITE_LABEL}, "30", 9},
        {"port", {PORT_LABEL}, "60", 9},
        {"login", {LOGIN_LABEL}, "40", 9},
        {"password", {PASSWORD_LABEL}, "50", 9},
        {"about", {"About"}, "110", 11},
        {"help", {"Help"}, "120", 11},
        {"two failures report the last", {CHANGE_LABEL, LOGIN_LABEL}, "40", 9},
        {"help replaces about", {"About", "Help"}, "120", 11},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        // A new rig for each row, as the failures set on a toolkit would otherwise carry over.
        PanelRig rig;
        for (const std::string &label : row.failing) {
            rig.toolkit.failAddControlLabelled(label);
        }
        EXPECT_EQ(rig.run({UserAction::confirm()}), 0);
        EXPECT_EQ(rig.host.messages(), (std::vector<standin::Message>{standin::Message::error(
                                           "Error during control creation", row.code)}));
        EXPECT_EQ(rig.toolkit.callLines("addControl").size(), row.attempted);
        const standin::PanelState &panel = rig.toolkit.panel(rig.panelId());
        // The panel must be destroyed even though it was never opened, since the controls that did
        // succeed are on it.
        EXPECT_EQ(panel.opens, 0);
        EXPECT_TRUE(panel.destroyed);
    }
}

TEST(ExportPanelTest, PanelThatCannotBeCreatedReportsTheLastControl) {
    PanelRig rig;
    // Without a panel, each of the nine controls fails in turn. The password field is the last of
    // them, so its code 50 is the one reported, and About and Help are not attempted. No user
    // actions are passed, because no panel opens to receive them.
    rig.toolkit.failEveryCreatePanel(true);
    EXPECT_EQ(rig.run({}), 0);
    EXPECT_EQ(rig.host.messages(), (std::vector<standin::Message>{standin::Message::error(
                                       "Error during control creation", "50")}));
    EXPECT_EQ(rig.toolkit.callLines("addControl").size(), 9u);
}

TEST(ExportPanelTest, CancelReadsNothingBack) {
    PanelRig rig;
    // The typed name reaches the control but not the job. No path is derived either, and
    // cancelling is no error, so no message appears.
    EXPECT_EQ(rig.run({UserAction::type(PROJECT_LABEL, "typed"), UserAction::cancel()}),
              exporter::FAILED_STATUS);
    EXPECT_EQ(rig.job.choices.projectNameEdit, "change_me");
    EXPECT_EQ(rig.job.paths.hasExportDir, 0);
    EXPECT_FALSE(rig.job.paths.scenesDestDir);
    EXPECT_TRUE(rig.toolkit.panel(rig.panelId()).destroyed);
    EXPECT_TRUE(rig.host.messages().empty());
}

TEST(ExportPanelTest, DerivesTheDestinationPaths) {
    struct Case {
        const char *label;
        std::string exportDir;
        std::string projectName;
        exporter::Text projectNameEdit;
        exporter::Text scenesDestDir;
        exporter::Text objectsRelDir;
    };
    // Separators at the end of the name are cut before the rest is replaced. "../" thus becomes
    // "..", which is only dots and turns into "_"; the other way round it would be ".._". Inside
    // the name, spaces, slashes, backslashes and colons each become an underscore, so "../../x"
    // gives ".._.._x", a plain folder name that cannot climb out. An empty name or "(null)" adds
    // no folder at all.
    const std::vector<Case> cases = {
        {"example", "D:\\out\\", "My Shot", "My_Shot", "D:\\out/scenes/My_Shot", "objects/My_Shot"},
        {"empty name", "D:\\out", "", std::nullopt, "D:\\out/scenes", "objects"},
        {"(null) name", "D:\\out", "(null)", "(null)", "D:\\out/scenes", "objects"},
        {"three characters lose the slash", "D:\\out", "ab/", "ab", "D:\\out/scenes/ab",
         "objects/ab"},
        {"two characters lose it too", "D:\\out", "a/", "a", "D:\\out/scenes/a", "objects/a"},
        {"every separator at the end goes", "D:\\out", "a\\//", "a", "D:\\out/scenes/a",
         "objects/a"},
        {"a separator alone is no project", "D:\\out", "/", "", "D:\\out/scenes", "objects"},
        {"climbing out", "D:\\out", "../../x", ".._.._x", "D:\\out/scenes/.._.._x",
         "objects/.._.._x"},
        {"parent folder", "D:\\out", "..", "_", "D:\\out/scenes/_", "objects/_"},
        {"parent folder with a slash", "D:\\out", "../", "_", "D:\\out/scenes/_", "objects/_"},
        {"only dots", "D:\\out", "...", "_", "D:\\out/scenes/_", "objects/_"},
        {"dots and more", "D:\\out", ".a.", ".a.", "D:\\out/scenes/.a.", "objects/.a."},
        {"separators and a drive colon", "D:\\out", "a:b\\c/d", "a_b_c_d", "D:\\out/scenes/a_b_c_d",
         "objects/a_b_c_d"},
        {"drive root", "C:\\", "", std::nullopt, "C:/scenes", "objects"},
        {"no export directory", "", "p", "p", std::nullopt, std::nullopt},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        PanelRig rig;
        // Set before the run, as the panel shows this value and confirming derives the paths from
        // it. "C:\" loses its separator and leads to "C:/scenes".
        rig.job.choices.exportDirEdit = row.exportDir;
        EXPECT_EQ(
            rig.run({UserAction::type(PROJECT_LABEL, row.projectName), UserAction::confirm()}), 1);
        const ExportJob &job = rig.job;
        EXPECT_EQ(job.choices.projectNameEdit, row.projectNameEdit);
        EXPECT_EQ(job.paths.scenesDestDir, row.scenesDestDir);
        EXPECT_EQ(job.paths.objectsRelDir, row.objectsRelDir);
        // The flag and the path go together. Without an export directory confirming still returns
        // 1 and cleans the name, but the paths stay unset.
        EXPECT_EQ(job.paths.hasExportDir, row.scenesDestDir ? 1 : 0);
        EXPECT_TRUE(rig.host.messages().empty());
    }
}

TEST(ExportPanelTest, DerivesEveryPathFromTheSameFolders) {
    PanelRig rig;
    rig.job.choices.exportDirEdit = "D:\\out\\";
    ASSERT_EQ(rig.run({UserAction::type(PROJECT_LABEL, "My Shot"), UserAction::confirm()}), 1);
    const ExportJob &job = rig.job;
    // The trimmed directory is also written back to the job, so later readers see the same folder
    // that the paths below are built on.
    EXPECT_EQ(job.choices.exportDirEdit, "D:\\out");
    EXPECT_EQ(job.paths.scenesDestDir, "D:\\out/scenes/My_Shot");
    EXPECT_EQ(job.paths.objectsDestDir, "D:\\out/objects/My_Shot");
    EXPECT_EQ(job.paths.imagesDestDir, "D:\\out/images/My_Shot");
    EXPECT_EQ(job.paths.logsDestDir, "D:\\out/logs/My_Shot");
    // The relative folders leave out the export directory but share the project folder with the
    // absolute ones, so the two forms must change together.
    EXPECT_EQ(job.paths.objectsRelDir, "objects/My_Shot");
    EXPECT_EQ(job.paths.imagesRelDir, "images/My_Shot");
    EXPECT_EQ(job.paths.modifiedScenePath, "D:\\out/scenes/My_Shot/shot.zrs");
    EXPECT_EQ(job.paths.jobParamPath, "D:\\out/logs/My_Shot/joblog");
    EXPECT_EQ(job.paths.jobPagePath, "D:\\out/logs/My_Shot/joblog.html");
}

// The delivery section is hidden from the scripted user as from any user, so these tests
// work its controls from inside the open panel, while the Change button's requester is up.
void whileThePanelIsOpen(PanelRig &rig, std::function<void()> work) {
    // Cancelling leaves the export directory as it was, so work's changes are the only ones. The
    // confirm that follows makes the module read the controls back. All of it happens within this
    // call, so work may capture the caller's locals by reference. A failed assertion here returns
    // from this helper only, and the calling test goes on.
    standin::FileRequestAnswer answer = standin::FileRequestAnswer::cancel();
    answer.whileOpen = std::move(work);
    rig.host.queueFileRequest(answer);
    ASSERT_EQ(rig.run({UserAction::press(CHANGE_LABEL), UserAction::confirm()}), 1);
}

ControlRecord *liveControl(const PanelRig &rig, const char *label) {
    return rig.toolkit.controlRecord(rig.control(label).id);
}

void setNumber(const PanelRig &rig, const char *label, std::intptr_t number) {
    // Sets the value through the control's own function, as the module does, so it works on hidden
    // controls too.
    ControlRecord *control = liveControl(rig, label);
    ControlValue value{VAL_INTEGER, {number}, 0};
    control->setAttr(control, CA_VALUE, &value);
}

// Takes its own copy because the value needs a writable buffer. The buffer ends with this
// function, so the pointer is good only during the setAttr call. The size does not count the
// closing zero.
void setText(const PanelRig &rig, const char *label, std::string text) {
    ControlRecord *control = liveControl(rig, label);
    ControlValue value{VAL_STRING, {.text = text.data()}, static_cast<std::int32_t>(text.size())};
    control->setAttr(control, CA_VALUE, &value);
}

TEST(ExportPanelTest, DeliveryToggleDecidesWhetherTheFourValuesAreTaken) {
    struct Case {
        const char *label;
        std::intptr_t toggle;
        std::int32_t deliveryEnabled;
        const char *site;
        std::int32_t port;
        const char *login;
        const char *password;
    };
    // The toggle is read as zero or not zero: 7 is stored as 1. In both rows all four fields are
    // changed, so the second proves that with the toggle off the loaded values stay, whatever the
    // fields hold.
    const std::vector<Case> cases = {
        {"on: replaced", 7, 1, "other.example.org", 8021, "you", "secret"},
        {"off: kept as loaded", 0, 0, "site.example.org", 2121, "me", "pw"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        PanelRig rig;
        whileThePanelIsOpen(rig, [&] {
            setText(rig, SITE_LABEL, "other.example.org");
            setNumber(rig, PORT_LABEL, 8021);
            setText(rig, LOGIN_LABEL, "you");
            setText(rig, PASSWORD_LABEL, "secret");
            setNumber(rig, DELIVERY_LABEL, row.toggle);
        });
        const ExportJob &job = rig.job;
        EXPECT_EQ(job.choices.deliveryEnabled, row.deliveryEnabled);
        EXPECT_EQ(job.choices.siteHostEdit, row.site);
        EXPECT_EQ(job.choices.portEdit, row.port);
        EXPECT_EQ(job.choices.loginEdit, row.login);
        EXPECT_EQ(job.choices.passwordEdit, row.password);
    }
}

TEST(ExportPanelTest, DeliveryToggleRedrawsTheFourFields) {
    PanelRig rig;
    std::vector<std::int32_t> results;
    whileThePanelIsOpen(rig, [&] {
        ControlRecord *toggle = liveControl(rig, DELIVERY_LABEL);
        // The panel's controls, as the toolkit hands them to the toggle's handler.
        const auto &controls = *reinterpret_cast<const exporter::ExportPanelControls *>(
            exporter::readInteger(toggle, CA_USER_DATA));
        setNumber(rig, DELIVERY_LABEL, 1);
        // The handler is called by hand because setting the value does not draw anything by
        // itself, as the list of modes at the end confirms.
        results.push_back(exporter::onDeliveryToggle(toggle, controls));
        setNumber(rig, DELIVERY_LABEL, 0);
        results.push_back(exporter::onDeliveryToggle(toggle, controls));
        // Any other control is not the toggle: nothing is drawn.
        results.push_back(exporter::onDeliveryToggle(liveControl(rig, SITE_LABEL), controls));
    });
    EXPECT_EQ(results, (std::vector<std::int32_t>{0, 0, 0}));
    for (const char *label : {SITE_LABEL, LOGIN_LABEL, PASSWORD_LABEL, PORT_LABEL}) {
        SCOPED_TRACE(label);
        // The first two modes come from opening the panel, disabled and then hidden. Switching on
        // adds normal and switching off adds disabled. The call with the site field adds nothing,
        // or there would be a fifth entry.
        EXPECT_EQ(rig.control(label).drawModes,
                  (std::vector<std::int32_t>{DM_DISABLED, DM_HIDE, DM_NORMAL, DM_DISABLED}));
    }
}

} // namespace
