// The Help and About panels through the headless toolkit, opened from the main panel's buttons
// and on their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exporter/panel/info_panels.h"
#include "tests/exporter/panel/panel_rig.h"

namespace {

using standin::ControlType;
using namespace testsupport;

// The Help test compares this list with the control's lines as a whole vector, so wording, leading
// spaces and line order all have to match exactly.
const std::vector<std::string> HELP_LINES = {
    "Scene Export Usage:",
    "1. Click 'Export Content Directory' and select directory path",
    "   (a new/empty directory recommended)",
    "   This will become the a Content directory containing",
    "   'Images', 'Scenes', 'Objects' sub-directories",
    "2. Specify a 'Project Name' for this scene export",
    "   All exported files will be located under this project",
    "   name under the respective directory",
    "   (i.e. <exportdir>/objects/<projectname>)",
    "   Leave Project Name blank for none",
};

// Help is pressed while the main panel is still open, and the confirm that follows must still run
// the export with the values entered before the presses.
TEST(InfoPanelsTest, HelpTwiceOpensThePanelTwiceAndLeavesTheMainPanelAlone) {
    PanelRig rig;
    rig.job.choices.exportDirEdit = "D:\\out";
    ASSERT_EQ(
        rig.run({standin::UserAction::type(PROJECT_LABEL, "p"), standin::UserAction::press("Help"),
                 standin::UserAction::press("Help"), standin::UserAction::confirm()}),
        1);
    // The occurrence index picks among panels sharing a title. Each press must yield its own
    // panel, opened once and then destroyed, rather than one panel opened twice.
    for (std::size_t occurrence : {0u, 1u}) {
        SCOPED_TRACE(occurrence);
        const standin::PanelState *help = rig.toolkit.findPanel("Help", occurrence);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->opens, 1);
        EXPECT_EQ(help->lastFlags, 1);
        EXPECT_TRUE(help->destroyed);
        ASSERT_EQ(help->controls.size(), 1u);
        const standin::ControlState &text = rig.toolkit.control(help->controls[0]);
        EXPECT_EQ(text.type, ControlType::Text);
        EXPECT_EQ(text.descType, VAL_TEXT);
        EXPECT_EQ(text.label, " ");
        EXPECT_EQ(text.lines, HELP_LINES);
    }
    // Indexes count from zero, so a null third entry proves that two presses made exactly two Help
    // panels.
    EXPECT_EQ(rig.toolkit.findPanel("Help", 2), nullptr);
    // The typed project name survived both Help panels: "D:\out" from the rig, then "/scenes/" and
    // "p".
    EXPECT_EQ(rig.job.paths.scenesDestDir, "D:\\out/scenes/p");
    EXPECT_TRUE(rig.host.messages().empty());
}

TEST(InfoPanelsTest, AboutShowsTitleTeamAndCopyright) {
    PanelRig rig;
    ASSERT_EQ(rig.run({standin::UserAction::press("About"), standin::UserAction::confirm()}), 1);
    const standin::PanelState *about = rig.toolkit.findPanel("About ...");
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->opens, 1);
    EXPECT_EQ(about->lastFlags, 1);
    EXPECT_TRUE(about->destroyed);
    ASSERT_EQ(about->controls.size(), 1u);
    const std::vector<std::string> &lines = rig.toolkit.control(about->controls[0]).lines;
    // This check is fatal because the indexed reads below need all six lines to exist.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Zerith Scene Export - v1.2");
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines[2], "Designed and Developed by:");
    EXPECT_EQ(lines[3], "The Zerith Scene Export team");
    EXPECT_EQ(lines[4], " ");
    EXPECT_NE(lines[5].find("The Zerith Scene Export team"), std::string::npos);
}

// Calls the show functions directly, with a null control and the host's lookup, so each failure is
// reached without going through the main panel.
TEST(InfoPanelsTest, FailuresShowTheirOwnMessage) {
    using Show = std::int32_t (*)(ControlRecord *, GlobalLookup);
    enum class Failure { NoToolkit, NoPanel, NoControl };
    struct Case {
        const char *label;
        Show show;
        const char *title;
        Failure failure;
        const char *message;
    };
    // Messages are compared exactly and differ between the two panels. Help's activation message
    // ends in a space and About's does not, so the texts are not interchangeable.
    const std::vector<Case> cases = {
        {"help without toolkit", exporter::showHelpPanel, "Help", Failure::NoToolkit,
         "Unable to allocate window recources"},
        {"help without text", exporter::showHelpPanel, "Help", Failure::NoControl,
         "Unable to activate "},
        {"help without panel", exporter::showHelpPanel, "Help", Failure::NoPanel,
         "Unable to activate "},
        {"about without toolkit", exporter::showAboutPanel, "About ...", Failure::NoToolkit,
         "Unable to allocate window resources"},
        {"about without text", exporter::showAboutPanel, "About ...", Failure::NoControl,
         "Unable to activate"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        // A new rig for each row keeps an injected failure or a logged message from leaking into
        // the next one.
        PanelRig rig;
        switch (row.failure) {
        case Failure::NoToolkit: rig.host.withhold(ZR_SERVICE_PANELS); break;
        case Failure::NoPanel: rig.toolkit.failCreatePanelTitled(row.title); break;
        case Failure::NoControl: rig.toolkit.failAddControlOfType(ControlType::Text); break;
        }
        EXPECT_EQ(row.show(nullptr, rig.host.lookupFunction()), 0);
        // Comparing the whole list also rejects a second message, so a failure must be reported
        // exactly once.
        EXPECT_EQ(rig.host.messages(), (std::vector<standin::Message>{standin::Message::error(
                                           row.message, "ZRPanelServices")}));
        EXPECT_TRUE(rig.toolkit.callLines("openPanel").empty());
        const standin::PanelState *panel = rig.toolkit.findPanel(row.title);
        // With no toolkit or no panel there is nothing to find. When only the text control fails,
        // the panel already exists and must have been destroyed on the way out.
        EXPECT_TRUE(panel == nullptr || panel->destroyed);
    }
}

} // namespace
