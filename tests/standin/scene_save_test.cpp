#include <gtest/gtest.h>

#include <functional>

#include "platform/platform.h"
#include "standin/host.h"
#include "temp_folder.h"

namespace {

using namespace standin_test;

class SceneSave : public ::testing::Test {
protected:
    SceneSave() {
        scene.filename = "Z:\\work\\scenes\\shot.zrs";
        scene.addLine("Version 1");
        scene.addObject("Objects/box.zob");
        scene.addLine("");
        scene.addImage("Images/clouds.tga (sequence)");
        host.setScene(scene);
    }
    ~SceneSave() override { platform::clearFaults(); }

    TempFolder folder;
    standin::Scene scene;
    standin::Host host;
};

TEST_F(SceneSave, WritesTheLinesAsLoadedEachEndingCrLf) {
    const auto copy = folder / "copy.zrs";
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
    };
    const Case cases[] = {
        {"made to fail", [](standin::Host &h) { h.setSceneSaveFails(true); },
         folder / "refused.zrs"},
        {"folder missing", [](standin::Host &) {}, folder / "none/copy.zrs"},
        {"open fails",
         [](standin::Host &) { platform::failNthCall(platform::Operation::OpenWrite, 1); },
         folder / "open.zrs"},
        {"write fails half-way",
         [](standin::Host &) { platform::failNthCall(platform::Operation::Write, 2); },
         folder / "short.zrs"},
        {"no scene", [](standin::Host &h) { h.clearScene(); }, folder / "noscene.zrs"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        host.setScene(scene);
        host.setSceneSaveFails(false);
        c.arrange(host);
        EXPECT_EQ(host.hostLocal()->writeSceneCopy(platform::toHostPath(c.path).c_str()), 0);
        EXPECT_FALSE(std::filesystem::exists(c.path));
        platform::clearFaults();
    }
}

} // namespace
