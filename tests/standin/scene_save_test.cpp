/*
 * Checks that a host writes its current scene to a file as text lines, and that a failed write
 * returns 0 and leaves no file behind. The fixture builds a scene in memory and gives it to the
 * host; tests call writeSceneCopy with a path in host form and then look at the file through its
 * native path. The failure cases share one host, so its state is set again before each of them.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "platform/platform.h"
#include "standin/host/host.h"
#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testsupport;

class SceneSave : public ::testing::Test {
protected:
    SceneSave() {
        scene.filename = "Z:\\work\\scenes\\shot.zrs";
        scene.addLine("Version 1");
        scene.addObject("Objects/box.zob");
        // An empty line must survive the save as a bare CR LF, so that the copy keeps the line
        // count.
        scene.addLine("");
        scene.addImage("Images/clouds.tga (sequence)");
        host.setScene(scene);
    }

    TempFolder folder;
    standin::Scene scene;
    standin::Host host;
};

TEST_F(SceneSave, WritesTheLinesAsLoadedEachEndingCrLf) {
    const std::string copy = folder.native("copy.zrs");
    EXPECT_NE(host.hostLocal()->writeSceneCopy(platform::toHostPath(copy).c_str()), 0);
    EXPECT_EQ(readFile(copy), "Version 1\r\nLoadObject Objects/box.zob\r\n\r\n"
                              "BGImage Images/clouds.tga (sequence)\r\n");
    EXPECT_EQ(host.sceneSaves(), (std::vector<std::string>{platform::toHostPath(copy)}));
}

TEST_F(SceneSave, FailsWhenMadeToOrWhenTheFileCannotBeWritten) {
    struct Case {
        const char *label;
        std::function<void(standin::Host &)> arrange;
        std::string path;
        // Without a value no system call is made to fail, and the case relies on arrange or on the
        // path alone.
        std::optional<platform::SystemCall> failing = std::nullopt; // a write per line
        int call = 0;
    };
    const Case cases[] = {
        {"made to fail", [](standin::Host &h) { h.setSceneSaveFails(true); },
         folder.native("refused.zrs")},
        {"folder missing", [](standin::Host &) {}, folder.native("none/copy.zrs")},
        {"open fails", [](standin::Host &) {}, folder.native("open.zrs"),
         platform::SystemCall::Open, 1},
        {"write fails half-way", [](standin::Host &) {}, folder.native("short.zrs"),
         platform::SystemCall::Fwrite, 2},
        {"no scene", [](standin::Host &h) { h.clearScene(); }, folder.native("noscene.zrs")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // An earlier case may have cleared the scene or turned saving off, so both are restored
        // before arrange runs.
        host.setScene(scene);
        host.setSceneSaveFails(false);
        c.arrange(host);
        // Declared outside the if so that the fault is still in place during the save; it ends
        // with the iteration and cannot reach the next case.
        std::optional<testsupport::ScopedSystemCallFault> fault;
        if (c.failing) {
            fault.emplace(testsupport::failing(*c.failing, c.call, EIO));
        }
        EXPECT_EQ(host.hostLocal()->writeSceneCopy(platform::toHostPath(c.path).c_str()), 0);
        // With the second Fwrite failing, the first line has already been handed over, so the
        // partial file has to be removed.
        EXPECT_FALSE(std::filesystem::exists(c.path));
        // Shows that the planned fault was really hit; otherwise the save could have failed for
        // another reason.
        EXPECT_TRUE(!fault || fault->fired());
    }
}

} // namespace
