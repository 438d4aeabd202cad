/*
 * Checks how the title of a monitor and the caption of a step decide whether the step is a phase,
 * how many phases a title has, and whether its work may write files. The functions are called
 * directly with text, so no host or monitor is needed.
 */
#include <gtest/gtest.h>

#include <string>

#include "standin/cli/console/monitor_phases.h"

namespace {

TEST(MonitorPhases, OnlyTheExportersPhaseCaptionsAreStepsWithoutAFile) {
    struct Case {
        const char *title;
        const char *caption;
        bool phase;
    };
    // The caption alone does not decide: Exporting Image Files is a phase under one title and not
    // under another. An empty caption is no phase for the scene export but is one for the site
    // delivery.
    const Case cases[] = {
        {"Scene File Export", "Exporting Image Files", true},
        {"Scene File Export", "Writing Log Files", true},
        {"Scene File Export", "", false},
        {"Scene File Export", "Obtaining Image File List", false},
        {"Generating File List", "Obtaining Object File List", true},
        {"Other Monitor", "Exporting Image Files", false},
        {"Cirrant Site Delivery", "Connecting to Cirrant Site", true},
        {"Cirrant Site Delivery", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.title) + " / " + c.caption);
        EXPECT_EQ(standin::isPhaseStep(c.title, c.caption), c.phase);
    }
    EXPECT_EQ(standin::phaseStepsOf("Scene File Export"), 4);
    EXPECT_EQ(standin::phaseStepsOf("Generating File List"), 4);
    // A title that is not known has 0 phases.
    EXPECT_EQ(standin::phaseStepsOf("Other Monitor"), 0);
    EXPECT_EQ(standin::phaseStepsOf("Cirrant Site Delivery"), 10);
}

// The scan only looks at files; the export and any monitor it does not name may write them.
TEST(MonitorPhases, OnlyTheScanWritesNoFile) {
    const std::pair<const char *, bool> cases[] = {
        {"Generating File List", false},
        {"Scene File Export", true},
        {"Other Monitor", true},
        {"Cirrant Site Delivery", true},
    };
    for (const auto &[title, writes] : cases) {
        SCOPED_TRACE(title);
        EXPECT_EQ(standin::writesFiles(title), writes);
    }
}

} // namespace
