// A run whose memory runs out at any one allocation ends quietly: activation returns 0, no
// crash, and (under the sanitizer) nothing leaked.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "exporter/core/driver.h"
#include "exporter/panel/export_panel.h"
#include "standin/host.h"
#include "standin/toolkit/toolkit.h"
#include "tests/exporter_core/allocation_hook.h"
#include "tests/exporter_core/temp_folder.h"

namespace {

TEST(AllocationFailureTest, RunEndsQuietlyWhereverMemoryRunsOut) {
    // Without a Temp directory and without a choice the run has no export directory, so it
    // ends with an error entry and the notice after the scan, before anything is written.
    const standin::Message failed = standin::Message::error(
        "An error (or errors) occurred during execution",
        "Please check err_info.log for additional information");
    for (long failing = 1;; ++failing) {
        testsupport::TempFolder folder;
        std::filesystem::create_directory(folder.native() / "inst");
        standin::Toolkit toolkit;
        standin::Host host;
        host.setPanelServices(toolkit.services());
        host.setDirectory("Install", folder.host("inst"));
        host.setDirectory("Content", folder.host(""));
        standin::Scene scene;
        scene.name = "shot.zrs";
        scene.filename = folder.host("shot.zrs");
        scene.addObject("a.zro");
        scene.addImage("a.tga");
        host.setScene(scene);
        toolkit.script(exporter::EXPORT_PANEL_TITLE,
                       {standin::UserAction::press("Help"), standin::UserAction::confirm()});

        testsupport::failAllocation(failing);
        const std::int32_t result = exporter::activateExporter(
            standin::kActivationVersion, host.lookupFunction(), host.hostLocal(), nullptr);
        const bool ranOut = testsupport::disarmAllocationFailure();

        ASSERT_EQ(result, 0) << "allocation " << failing;
        if (!ranOut) {
            // Every allocation of the run has failed once; the last run had memory throughout.
            EXPECT_GT(failing, 1);
            EXPECT_EQ(host.messages(), std::vector<standin::Message>{failed});
            break;
        }
    }
}

} // namespace
