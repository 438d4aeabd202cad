/*
 * Checks what a host serves about its scene through the service tables that lookup returns. A test
 * builds a Scene in memory, gives it to the host with setScene, and then walks items and images as
 * a client would: take the first id, ask about it, move to the next and stop at 0. One test covers
 * a host without a scene, one the full walk with the log of queries, and one the numbering of
 * sequences.
 */
#include <gtest/gtest.h>

#include "standin/host/host.h"

namespace {

using standin::Host;
using standin::Scene;

TEST(SceneServices, WithoutASceneTheHostReportsNone) {
    Host host;
    // The cast has to name the struct that belongs to the service asked for, as the compiler
    // cannot check the pairing.
    const auto *info = static_cast<const SceneInfo *>(host.lookup(ZR_SERVICE_SCENE));
    // Without a scene the strings are a placeholder, not null, and the range is a single frame, so
    // a client can read them without a special case.
    EXPECT_STREQ(info->name, "(none)");
    EXPECT_STREQ(info->filename, "(none)");
    EXPECT_EQ(info->firstFrame, 1);
    EXPECT_EQ(info->lastFrame, 1);
    EXPECT_EQ(info->frameStep, 1);
    const auto *items = static_cast<const ItemServices *>(host.lookup(ZR_SERVICE_ITEMS));
    const auto *images = static_cast<const ImageListServices *>(host.lookup(ZR_SERVICE_IMAGES));
    EXPECT_EQ(items->firstItem(ZR_ITEM_OBJECT, 0), 0);
    EXPECT_EQ(images->firstImage(), 0);
    EXPECT_EQ(host.hostLocal()->writeSceneCopy("Z:\\tmp\\never.zrs"), 0);
}

TEST(SceneServices, ItemsObjectsAndImagesAreServedFromTheScene) {
    Scene scene;
    scene.name = "shot.zrs";
    scene.filename = "Z:\\work\\scenes\\shot.zrs";
    // Frames 2, 7 and 12: the step lands exactly on the last frame, and the image walk below asks
    // for these three.
    scene.setFrameRange(2, 12, 5);
    scene.addObject("Objects/box.zob", {"Images/wood.tga"});
    scene.addNullObject("Pivot");
    scene.addObjectWithCounts("Objects/line.zob", 2, 0);
    scene.addImage("Images/clouds.tga (sequence)");
    scene.addImage("Clips/intro.avi (clip)", "TextureImage");

    Host host;
    host.setScene(scene);
    const auto *info = static_cast<const SceneInfo *>(host.lookup(ZR_SERVICE_SCENE));
    EXPECT_STREQ(info->name, "shot.zrs");
    EXPECT_STREQ(info->filename, "Z:\\work\\scenes\\shot.zrs");
    EXPECT_EQ(info->firstFrame, 2);
    EXPECT_EQ(info->lastFrame, 12);
    EXPECT_EQ(info->frameStep, 5);

    const auto *items = static_cast<const ItemServices *>(host.lookup(ZR_SERVICE_ITEMS));
    const auto *objects = static_cast<const ObjectServices *>(host.lookup(ZR_SERVICE_OBJECTS));
    const auto *images = static_cast<const ImageListServices *>(host.lookup(ZR_SERVICE_IMAGES));

    std::vector<std::string> walk;
    for (ZrItemId item = items->firstItem(ZR_ITEM_OBJECT, 0); item != 0;
         item = items->nextItem(item)) {
        // Each answer goes into its own variable because the host logs the calls in order. Inside
        // one string expression the compiler could choose the order of the calls, and the log
        // checked below would vary.
        const std::string filename = objects->objectFilename(item);
        const std::int32_t points = objects->pointCount(item);
        const std::int32_t polygons = objects->polygonCount(item);
        walk.push_back(filename + " " + std::to_string(points) + " " + std::to_string(polygons));
    }
    EXPECT_EQ(walk, (std::vector<std::string>{"Objects/box.zob 4 1", "Pivot 0 0",
                                              "Objects/line.zob 2 0"}));
    EXPECT_EQ(items->firstItem(1, 0), 0) << "only objects are items here";
    // The three objects have the ids 1 to 3, so 4 is the first unknown one and gets a null name.
    EXPECT_EQ(objects->objectFilename(4), nullptr);

    std::vector<std::string> paths;
    for (ZrImageId image = images->firstImage(); image != 0; image = images->nextImage(image)) {
        // Only the sequence changes with the frame; the plain image and the clip return the same
        // name three times.
        for (std::int32_t frame : {2, 7, 12}) {
            paths.emplace_back(images->imageFilename(image, frame));
        }
    }
    EXPECT_EQ(paths, (std::vector<std::string>{
                         "Images/wood.tga", "Images/wood.tga", "Images/wood.tga",
                         "Images/clouds002.tga (sequence)", "Images/clouds007.tga (sequence)",
                         "Images/clouds012.tga (sequence)", "Clips/intro.avi (clip)",
                         "Clips/intro.avi (clip)", "Clips/intro.avi (clip)"}));
    EXPECT_EQ(images->imageFilename(0, 1), nullptr);

    const std::vector<std::string> told = host.sceneQueries();
    // Six entries cover the first object completely and the start of the second, enough to fix the
    // order and the format of the log. Taking begin() + 6 relies on at least six having been
    // logged, which the walk over three objects ensures.
    const std::vector<std::string> queries(told.begin(), told.begin() + 6);
    EXPECT_EQ(queries,
              (std::vector<std::string>{"firstItem(0, 0)", "objectFilename(1)", "pointCount(1)",
                                        "polygonCount(1)", "nextItem(1)", "objectFilename(2)"}));
}

// A sequence is served at its digits, every other image as it is named.
TEST(SceneServices, ASequenceIsServedAtItsDigits) {
    Scene scene;
    scene.setFrameRange(1, 2);
    scene.addImage("Images/bg.tga (sequence)");
    scene.addImage("Images/fg.tga (sequence)");
    scene.addImage("Images/sky.tga");
    // No files are read here, so the padding is entered by hand under the full reference. fg.tga
    // gets no entry and is therefore numbered with three digits: frame 2 gives bg0002 but fg002.
    scene.sequenceDigits.emplace("Images/bg.tga (sequence)", 4);
    Host host;
    host.setScene(scene);
    const auto *images = static_cast<const ImageListServices *>(host.lookup(ZR_SERVICE_IMAGES));
    std::vector<std::string> paths;
    for (ZrImageId image = images->firstImage(); image != 0; image = images->nextImage(image)) {
        paths.emplace_back(images->imageFilename(image, 2));
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"Images/bg0002.tga (sequence)",
                                               "Images/fg002.tga (sequence)", "Images/sky.tga"}));
}

} // namespace
