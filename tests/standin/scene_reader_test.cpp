#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/platform.h"
#include "standin/scene.h"
#include "tests/standin/object_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_bound.h"

namespace {

using namespace standin_test;
using namespace testsupport;

std::vector<std::string> describeObjects(const standin::Scene &scene) {
    std::vector<std::string> objects;
    for (const auto &object : scene.objects) {
        objects.push_back(object.filename + " " + std::to_string(object.pointCount) + " " +
                          std::to_string(object.polygonCount));
    }
    return objects;
}

class SceneReader : public ::testing::Test {
protected:
    SceneReader() {
        folder.write("Objects/box.zob",
                     objectFile(chunk("PNTS", "abcd") +
                                surface("Wood", imageSubChunk("TIMG", "Images/wood.tga") +
                                                    imageSubChunk("RIMG", "Images/sky.tga")) +
                                surface("Alpha", imageSubChunk("TALP", "Clips/a.avi (clip)"))));
        folder.write("Objects/bad.zob", std::string("FORM\0\0\0\x40ZROBSURF\xFF\xFF\xFF\xFF", 20));
    }

    TempFolder folder;
};

TEST_F(SceneReader, ReadsObjectsImagesFrameRangeAndKeepsEveryLine) {
    const std::string boxHostPath = folder.host("Objects/box.zob");
    struct Case {
        const char *label;
        std::vector<std::string> lines;
        std::vector<std::string> objects;
        std::vector<std::string> images;
        std::vector<std::int32_t> frames; // first, last, step
    };
    const Case cases[] = {
        {"objects, a null object, a missing and a malformed object file",
         {"LoadObject Objects/gone.zob", "NullObject Pivot", "LoadObject Objects/bad.zob"},
         {"Objects/gone.zob 4 1", "Pivot 0 0", "Objects/bad.zob 4 1"},
         {},
         {1, 1, 1}},
        {"images once each, in order of first appearance",
         {"BGImage Images/sky.tga", "TextureImage Images/clouds.tga (sequence)",
          "BGImage Images/sky.tga", "TextureImage Clips/a.avi (clip)"},
         {},
         {"Images/sky.tga", "Images/clouds.tga (sequence)", "Clips/a.avi (clip)"},
         {1, 1, 1}},
        {"surface references enter the image list where the object is loaded",
         {"BGImage Images/sky.tga", "LoadObject Objects/box.zob", "BGImage Images/late.tga"},
         {"Objects/box.zob 4 1"},
         {"Images/sky.tga", "Images/wood.tga", "Clips/a.avi (clip)", "Images/late.tga"},
         {1, 1, 1}},
        {"an object named by a host absolute path, and a leading separator",
         {"LoadObject " + boxHostPath, "LoadObject \\Objects\\box.zob"},
         {boxHostPath + " 4 1", "\\Objects\\box.zob 4 1"},
         {"Images/wood.tga", "Images/sky.tga", "Clips/a.avi (clip)"},
         {1, 1, 1}},
        {"frame range without a step", {"FrameRange 5 30"}, {}, {}, {5, 30, 1}},
        {"frame range with a step", {"FrameRange -2 40 3"}, {}, {}, {-2, 40, 3}},
        {"frame range of the most frames", {"FrameRange 1 1000000"}, {}, {}, {1, 1000000, 1}},
        {"a stepped range of the most frames", {"FrameRange 0 1999999 2"}, {}, {}, {0, 1999999, 2}},
        {"a stepped range over every frame from 0",
         {"FrameRange 0 2147483647 4096"},
         {},
         {},
         {0, 2147483647, 4096}},
        {"other lines kept as they are",
         {"Plugin Blur 1 Wave", "", "LoadObjectLayer 1 Objects/box.zob",
          "loadobject Objects/box.zob", "LoadObjects", "  BGImageX Images/sky.tga", "   "},
         {},
         {},
         {1, 1, 1}},
        {"keyword lines with leading blanks, read as the export's rewrite reads them",
         {"   BGImage Images/sky.tga", " LoadObject Objects/box.zob", "  NullObject Pivot",
          "  FrameRange 2 9", "    TextureImage  Images/fog.tga"},
         {"Objects/box.zob 4 1", "Pivot 0 0"},
         {"Images/sky.tga", "Images/wood.tga", "Clips/a.avi (clip)", "Images/fog.tga"},
         {2, 9, 1}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        std::string text;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            text += c.lines[i] + (i % 2 == 0 ? "\r\n" : "\n");
        }
        const auto scenePath = folder.write("Scenes/shot.zrs", text);
        const auto load = standin::loadSceneFile(scenePath);
        ASSERT_TRUE(load.scene.has_value()) << load.error;
        const standin::Scene &scene = *load.scene;
        EXPECT_EQ(scene.lines, c.lines);
        EXPECT_EQ(describeObjects(scene), c.objects);
        EXPECT_EQ(scene.images, c.images);
        EXPECT_EQ((std::vector<std::int32_t>{scene.firstFrame, scene.lastFrame, scene.frameStep}),
                  c.frames);
        EXPECT_EQ(scene.name, "shot.zrs");
        EXPECT_EQ(scene.filename, platform::toHostPath(scenePath));
    }
}

// A keyword the host acts on with a malformed argument would be read as something else, so
// the scene is refused, naming the file, the line and what the keyword needs.
TEST_F(SceneReader, AKnownKeywordWithAMalformedArgumentIsRefused) {
    struct Case {
        const char *label;
        const char *text;
        const char *error; // after "PATH:"
    };
    const Case cases[] = {
        {"frame range of words", "NullObject Pivot\r\nFrameRange 1 three\r\n",
         "2: FrameRange needs whole numbers FIRST LAST [STEP]"},
        {"frame range of one number", "FrameRange 5\n", "1: FrameRange needs whole numbers"},
        {"frame range of four numbers", "FrameRange 1 9 2 7\n", "1: FrameRange needs whole"},
        {"frame range with a trailing letter", "\n\nFrameRange 1 9x\n", "3: FrameRange needs"},
        {"frame range of one frame too many", "FrameRange 1 1000001\n",
         "1: FrameRange spans 1000001 frames, more than 1000000"},
        {"a stepped range of one frame too many", "FrameRange 0 2000000 2\n",
         "1: FrameRange spans 1000001 frames, more than 1000000"},
        {"a range that costs minutes and gigabytes", "FrameRange 1 5370000\n",
         "1: FrameRange spans 5370000 frames, more than 1000000"},
        {"frame range of every frame number", "FrameRange -2147483648 2147483647 1\n",
         "1: FrameRange spans 4294967296 frames"},
        {"object without a path", "LoadObject\n", "1: LoadObject needs a PATH"},
        {"object without a path after leading blanks", "  LoadObject \n",
         "1: LoadObject needs a PATH"},
        {"object with blanks only", "LoadObject   \n", "1: LoadObject needs a PATH"},
        {"null object without a name", "NullObject\n", "1: NullObject needs a NAME"},
        {"image without a path", "Plugin X\nBGImage\n", "2: BGImage needs a PATH"},
        {"texture without a path", "TextureImage \n", "1: TextureImage needs a PATH"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const auto scenePath = folder.write("Scenes/shot.zrs", c.text);
        const auto load = standin::loadSceneFile(scenePath);
        EXPECT_FALSE(load.scene.has_value());
        EXPECT_EQ(load.error.rfind(scenePath + ":" + c.error, 0), 0u) << load.error;
    }
}

TEST_F(SceneReader, ObjectsAreReadFromTheContentFolderGiven) {
    folder.write("Elsewhere/Objects/box.zob",
                 objectFile(surface("S", imageSubChunk("TIMG", "Images/other.tga"))));
    const auto scenePath = folder.write("Scenes/shot.zrs", "LoadObject Objects/box.zob\n");
    const auto load = standin::loadSceneFile(scenePath, folder.native("Elsewhere"));
    ASSERT_TRUE(load.scene.has_value());
    EXPECT_EQ(load.scene->images, (std::vector<std::string>{"Images/other.tga"}));
    EXPECT_EQ(load.scene->objects.at(0).surfaceImages, load.scene->images);
}

// A likely mistake is told with its file and line, and the line is kept as any other.
TEST_F(SceneReader, LikelyMistakesAreWarnedWithFileAndLineAndTheLinesKept) {
    const std::vector<std::string> lines{"NullObject Pivot", "LoadObjekt Objects/box.zob",
                                         "TextureImage Images/a.tga (sequense)",
                                         "LoadObjects Objects/box.zob"};
    std::string text;
    for (const auto &line : lines) {
        text += line + "\n";
    }
    const auto scenePath = folder.write("Scenes/shot.zrs", text);
    const auto load = standin::loadSceneFile(scenePath);
    ASSERT_TRUE(load.scene.has_value()) << load.error;
    EXPECT_EQ(load.scene->lines, lines);
    EXPECT_EQ(describeObjects(*load.scene), (std::vector<std::string>{"Pivot 0 0"}));
    EXPECT_EQ(load.scene->images, (std::vector<std::string>{"Images/a.tga (sequense)"}));
    ASSERT_EQ(load.warnings.size(), 3u);
    EXPECT_EQ(load.warnings[0].rfind(scenePath + ":2: LoadObjekt is no keyword", 0), 0u)
        << load.warnings[0];
    EXPECT_EQ(load.warnings[1].rfind(scenePath + ":3: \" (sequense)\"", 0), 0u) << load.warnings[1];
    EXPECT_EQ(load.warnings[2].rfind(scenePath + ":4: LoadObjects is no keyword", 0), 0u)
        << load.warnings[2];
}

TEST_F(SceneReader, AMissingSceneFileIsAnErrorNamingIt) {
    const std::string missing = folder.native("Scenes/none.zrs");
    for (const std::string &path : {missing, folder.native("Scenes").string()}) {
        SCOPED_TRACE(path);
        const auto load = standin::loadSceneFile(path);
        EXPECT_FALSE(load.scene.has_value());
        EXPECT_NE(load.error.find(path), std::string::npos) << load.error;
    }
}

// A folder, a FIFO or a device named as an object is an object whose file is missing; read as
// one, it would throw, block for ever or never end, so each load runs bounded in time.
TEST_F(SceneReader, AnObjectThatIsNoRegularFileIsAMissingObject) {
    std::filesystem::create_directories(folder.native("Objects/folder.zob"));
    ASSERT_EQ(::mkfifo(folder.native("Objects/pipe.zob").c_str(), 0600), 0);
    for (const std::string &reference : std::vector<std::string>{
             "..", "Objects", "Objects/folder.zob", "Objects/pipe.zob", "C:\\dev\\zero"}) {
        SCOPED_TRACE(reference);
        const auto scenePath =
            folder.write("Scenes/shot.zrs", "LoadObject " + reference + "\nBGImage Images/a.tga\n");
        const auto described = testsupport::runTimeBounded([&] {
            const auto load = standin::loadSceneFile(scenePath, folder.native().string());
            return load.scene &&
                           describeObjects(*load.scene) ==
                               std::vector<std::string>{reference + " 4 1"} &&
                           load.scene->objects.at(0).surfaceImages.empty() &&
                           load.scene->images == std::vector<std::string>{"Images/a.tga"}
                       ? 1
                       : 0;
        });
        EXPECT_EQ(described, 1);
    }
}

TEST_F(SceneReader, ASceneThatIsNoRegularFileCannotBeRead) {
    ASSERT_EQ(::mkfifo(folder.native("pipe.zrs").c_str(), 0600), 0);
    for (const std::string &path : {folder.native("pipe.zrs").string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const auto refused = testsupport::runTimeBounded([&] {
            const auto load = standin::loadSceneFile(path);
            return !load.scene && load.error ==
                                      "cannot read the scene file " + path + ": not a regular file"
                       ? 1
                       : 0;
        });
        EXPECT_EQ(refused, 1);
    }
}

TEST(SceneImages, SequencesAreNumberedPerFrameWithAtLeastThreeDigits) {
    struct Case {
        const char *reference;
        std::int32_t frame;
        const char *path;
    };
    const Case cases[] = {
        {"Images/clouds.tga (sequence)", 1, "Images/clouds001.tga (sequence)"},
        {"Images/clouds.tga (sequence)", 42, "Images/clouds042.tga (sequence)"},
        {"Images/clouds.tga (sequence)", 1234, "Images/clouds1234.tga (sequence)"},
        {"Images/clouds.tga (sequence)", 0, "Images/clouds000.tga (sequence)"},
        {"C:\\v1.2\\noext (sequence)", 7, "C:\\v1.2\\noext007 (sequence)"},
        {"Images/a.b.tga (sequence)", 3, "Images/a.b003.tga (sequence)"},
        {"Clips/intro.avi (clip)", 9, "Clips/intro.avi (clip)"},
        {"Images/sky.tga", 9, "Images/sky.tga"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.reference) + " at " + std::to_string(c.frame));
        EXPECT_EQ(standin::imageAtFrame(c.reference, c.frame), c.path);
    }
}

TEST(SceneBuilders, BuildTheSameModelAndLinesAsTheReader) {
    standin::Scene scene;
    scene.setFrameRange(1, 3);
    scene.addObject("Objects/box.zob", {"Images/wood.tga", "Images/sky.tga"});
    scene.addNullObject("Pivot");
    scene.addImage("Images/sky.tga");
    scene.addImage("Images/fog.tga", "TextureImage");
    scene.addLine("Plugin Blur");
    EXPECT_EQ(scene.lines,
              (std::vector<std::string>{"FrameRange 1 3 1", "LoadObject Objects/box.zob",
                                        "NullObject Pivot", "BGImage Images/sky.tga",
                                        "TextureImage Images/fog.tga", "Plugin Blur"}));
    EXPECT_EQ(describeObjects(scene),
              (std::vector<std::string>{"Objects/box.zob 4 1", "Pivot 0 0"}));
    EXPECT_EQ(scene.images,
              (std::vector<std::string>{"Images/wood.tga", "Images/sky.tga", "Images/fog.tga"}));
}

} // namespace
