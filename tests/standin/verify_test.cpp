/*
 * Checks which of a scene's references fail to resolve to a file inside a content folder, and how
 * the verify command reports them. The fixture lays out a small content folder with two files
 * beside it. Two tests build scenes in memory and compare what findUnresolvedReferences returns;
 * the last writes scene files and takes them through runVerify to the exit status and printed
 * text. The expected results rest on which files the fixture creates, so adding one there can
 * change them.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/platform.h"
#include "standin/cli/zrhost.h"
#include "standin/verify.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testsupport;

class Verify : public ::testing::Test {
protected:
    Verify() {
        // Only frames 1 and 2 of the clouds exist. The last two files lie beside content, so a
        // reference to them must be refused for its place, not for being absent.
        for (const char *file :
             {"content/objects/box.zob", "content/images/wood.tga", "content/images/sky.tga",
              "content/images/clouds001.tga", "content/images/clouds002.tga",
              "content/images/intro.avi", "outside.tga", "elsewhere.zob"}) {
            folder.write(file, "x");
        }
        content = folder.native("content");
    }

    TempFolder folder;
    std::string content;
};

TEST_F(Verify, ListsEveryReferenceThatDoesNotResolveInsideTheContentFolder) {
    standin::Scene scene;
    scene.setFrameRange(1, 3);
    scene.addObject("objects/box.zob", {"images\\wood.tga", "images\\gone.tga", "..\\outside.tga"});
    scene.addObject("objects/gone.zob");
    scene.addNullObject("Pivot");
    scene.addObject(platform::toHostPath(content + "/objects/box.zob"));
    scene.addObject(folder.host("elsewhere.zob"));
    // Two steps up from content/objects leave content, though the file exists; the next path
    // climbs one step, comes back in and resolves.
    scene.addObject("objects/../../elsewhere.zob");
    scene.addObject("objects/../objects/box.zob");
    scene.addImage("images/sky.tga");
    scene.addImage("images/clouds.tga (sequence)");
    scene.addImage("images/intro.avi (clip)");
    scene.addImage("images/lost.avi (clip)");

    // The order counts too: vectors compare element by element. The R"x( delimiter is needed where
    // the text itself holds )" and would end a plain raw string early.
    const auto expected = std::vector<std::string>{
        R"(surface reference "images\gone.tga" of object "objects/box.zob": not found)",
        R"(surface reference "..\outside.tga" of object "objects/box.zob": outside the content folder)",
        R"(object "objects/gone.zob": not found)",
        "object \"" + folder.host("elsewhere.zob") + "\": outside the content folder",
        R"(object "objects/../../elsewhere.zob": outside the content folder)",
        R"x(image "images/clouds003.tga (sequence)" at frame 3: not found)x",
        R"x(image "images/lost.avi (clip)": not found)x",
    };
    EXPECT_EQ(standin::findUnresolvedReferences(scene, content), expected);
}

TEST_F(Verify, SequencesAreCheckedAtEveryFrameOfTheRangeByItsStep) {
    struct Case {
        const char *label;
        std::int32_t first, last, step;
        std::size_t missing;
    };
    // With frames 1 and 2 on disk, 1 to 5 lacks 3, 4 and 5; by twos it visits 1, 3 and 5 and lacks
    // two.
    const Case cases[] = {
        {"frames 1 to 2 exist", 1, 2, 1, 0},        {"frames 1 to 5", 1, 5, 1, 3},
        {"every second frame", 1, 5, 2, 2},         {"a step below 1 is 1", 1, 3, 0, 1},
        {"first after last: no frame", 4, 3, 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        standin::Scene scene;
        scene.setFrameRange(c.first, c.last, c.step);
        scene.addImage("images/clouds.tga (sequence)");
        EXPECT_EQ(standin::findUnresolvedReferences(scene, content).size(), c.missing);
    }
}

TEST_F(Verify, TheCommandExitsZeroOnlyWhenEverythingResolves) {
    const auto complete = folder.write("content/scenes/complete.zrs",
                                       "FrameRange 1 2\r\nLoadObject objects/box.zob\r\n"
                                       "BGImage images/clouds.tga (sequence)\r\n");
    const auto gaps = folder.write("content/scenes/gaps.zrs", "LoadObject objects/gone.zob\n");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(zrhost::runVerify({complete}, {out, err}), zrhost::EXIT_SUCCEEDED);
    EXPECT_EQ(out.str(), complete + ": 0 references do not resolve inside " + content + '\n');
    // Empties only out, so that the next comparison sees the second run alone; err keeps the text
    // of both runs for the last check.
    out.str("");
    EXPECT_EQ(zrhost::runVerify({gaps, "--content", content}, {out, err}), zrhost::EXIT_FAILED);
    EXPECT_EQ(out.str(), "object \"objects/gone.zob\": not found\n" + gaps +
                             ": 1 reference does not resolve inside " + content + '\n');
    EXPECT_EQ(err.str(), "");
}

} // namespace
