// A run whose memory runs out at any one allocation ends quietly: activation returns 0, no
// crash, no file left behind half-handled, and (under the sanitizer) nothing leaked.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "exporter/driver/driver.h"
#include "exporter/panel/export_panel.h"
#include "standin/host/host.h"
#include "standin/toolkit/toolkit.h"
#include "tests/exporter/driver/allocation_hook.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(AllocationFailureTest, RunEndsQuietlyWhereverMemoryRunsOut) {
    // Both runs end with an error entry and the notice: without a chosen export directory
    // nothing is written; with one, the scene's files are missing, so the scan reports them,
    // and the content tree, the scene's working copy and the logs are written.
    const standin::Message failed =
        standin::Message::error("An error (or errors) occurred during execution",
                                "Please check err_info.log for additional information");
    for (const bool chooseFolder : {false, true}) {
        SCOPED_TRACE(chooseFolder ? "export directory chosen" : "no export directory");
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
            std::vector<standin::UserAction> user{standin::UserAction::press("Help")};
            if (chooseFolder) {
                host.queueFileRequest(standin::FileRequestAnswer::choose(folder.host("out")));
                user.push_back(standin::UserAction::press("Change Export Content Path"));
            }
            user.push_back(standin::UserAction::confirm());
            toolkit.script(exporter::EXPORT_PANEL_TITLE, user);

            testsupport::failAllocation(failing);
            const std::int32_t result = exporter::activateExporter(
                standin::ACTIVATION_VERSION, host.lookupFunction(), host.hostLocal(), nullptr);
            const bool ranOut = testsupport::disarmAllocationFailure();

            ASSERT_EQ(result, 0) << "allocation " << failing;
            if (!ranOut) {
                // Every allocation of the run has failed once; the last run had memory
                // throughout.
                EXPECT_GT(failing, 1);
                EXPECT_EQ(host.messages(), std::vector<standin::Message>{failed});
                EXPECT_EQ(std::filesystem::exists(folder.native() / "out" / "logs" / "change_me" /
                                                  "err_info.log"),
                          chooseFolder);
                break;
            }
        }
    }
}

} // namespace
