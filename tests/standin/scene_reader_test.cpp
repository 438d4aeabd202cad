/*
 * Checks how a scene text file, and the object files it names, become a standin::Scene. The
 * fixture puts two object files in a temporary folder; a test then writes a scene file beside
 * them, hands its path to loadSceneFile and compares the lines, objects, images and frame range,
 * or the error and warnings. Loads that could hang run under a time bound. Sequence padding is
 * covered at three levels: the numbering of one reference, what a single file name reveals, and
 * what a load finds among the files on disk. The last test builds a scene through its methods,
 * with no file at all.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <optional>

#include "platform/platform.h"
#include "standin/scene/scene.h"
#include "tests/standin/object_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_bound.h"

namespace {

using namespace standin_test;
using namespace testsupport;

// Flattens each object to "filename points polygons", so that a whole scene compares as one vector
// and a failed check prints readable text. A null object named Pivot comes out as "Pivot 0 0".
std::vector<std::string> describeObjects(const standin::Scene &scene) {
    std::vector<std::string> objects;
    for (const auto &object : scene.objects) {
        objects.push_back(object.filename + " " + std::to_string(object.pointCount) + " " +
                          std::to_string(object.polygonCount));
    }
    return objects;
}

// GoogleTest builds a new fixture for each TEST_F, so files written by one test are not there in
// the next. Cases looped over inside one test do share the folder.
class SceneReader : public ::testing::Test {
protected:
    SceneReader() {
        // The surfaces name wood, sky and the clip in that order, each through a different
        // sub-chunk. The expected image lists below depend on this order, so a change here has to
        // be carried into them.
        folder.write("Objects/box.zob",
                     objectFile(chunk("PNTS", "abcd") +
                                surface("Wood", imageSubChunk("TIMG", "Images/wood.tga") +
                                                    imageSubChunk("RIMG", "Images/sky.tga")) +
                                surface("Alpha", imageSubChunk("TALP", "Clips/a.avi (clip)"))));
        // The length 20 is passed because the bytes contain NULs: built from the bare literal, the
        // string would end after "FORM" and the file would be malformed in another way.
        folder.write("Objects/bad.zob", std::string("FORM\0\0\0\x40ZROBSURF\xFF\xFF\xFF\xFF", 20));
    }

    // host() gives the path form a scene line may hold, native() the form the file system calls
    // take. Mixing them up would make a load look for a file under the wrong name.
    TempFolder folder;
};

TEST_F(SceneReader, ReadsObjectsImagesFrameRangeAndKeepsEveryLine) {
    // The host form of the path is only known once the temporary folder exists, so it is worked
    // out here and used in both the line and the expected object name of one case below.
    const std::string boxHostPath = folder.host("Objects/box.zob");
    struct Case {
        const char *label;
        std::vector<std::string> lines;
        std::vector<std::string> objects;
        std::vector<std::string> images;
        std::vector<std::int32_t> frames; // first, last, step
    };
    // An object whose file is missing or malformed still counts as "4 1" and adds no images. An
    // image enters the list at its first appearance only: with sky.tga already named by BGImage,
    // loading box.zob adds just wood.tga and the clip, and late.tga follows them. Keywords match
    // whole and by case, so "loadobject", "LoadObjects" and "BGImageX" leave the model alone,
    // while leading blanks do not stop a match. Without a FrameRange line the range is 1 to 1,
    // step 1.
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
        // Line endings alternate, CR LF after even indexes and LF after odd ones, so every case of
        // two or more lines mixes both. The reader must strip either kind, and the ending of the
        // last line must not produce an extra empty line.
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            text += c.lines[i] + (i % 2 == 0 ? "\r\n" : "\n");
        }
        const auto scenePath = folder.write("Scenes/shot.zrs", text);
        const auto load = standin::loadSceneFile(scenePath);
        // A fatal check, because the next line dereferences the optional; the streamed error tells
        // why the load was refused.
        ASSERT_TRUE(load.scene.has_value()) << load.error;
        const standin::Scene &scene = *load.scene;
        EXPECT_EQ(scene.lines, c.lines);
        EXPECT_EQ(describeObjects(scene), c.objects);
        EXPECT_EQ(scene.images, c.images);
        // The outer parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas in the list would otherwise split the macro's arguments. Other checks in
        // these tests wrap their vectors for the same reason.
        EXPECT_EQ((std::vector<std::int32_t>{scene.firstFrame, scene.lastFrame, scene.frameStep}),
                  c.frames);
        // The name is the last path component alone, while the filename is the full path in host
        // form, not the native path that was passed in.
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
        // rfind with position 0 can match only at the start, so this is a prefix test. The table
        // can therefore give just the telling part of a message, but the path and line number must
        // come first.
        EXPECT_EQ(load.error.rfind(scenePath + ":" + c.error, 0), 0u) << load.error;
    }
}

TEST_F(SceneReader, ObjectsAreReadFromTheContentFolderGiven) {
    // A second box.zob with the same relative name but another image. The image list then shows
    // which of the two was read: other.tga for the folder passed in, wood.tga for the fixture's
    // own.
    folder.write("Elsewhere/Objects/box.zob",
                 objectFile(surface("S", imageSubChunk("TIMG", "Images/other.tga"))));
    const auto scenePath = folder.write("Scenes/shot.zrs", "LoadObject Objects/box.zob\n");
    const auto load = standin::loadSceneFile(scenePath, folder.native("Elsewhere"));
    ASSERT_TRUE(load.scene.has_value());
    EXPECT_EQ(load.scene->images, (std::vector<std::string>{"Images/other.tga"}));
    // Holds because this object's surface is the only source of images in the scene; a BGImage
    // line would add to the scene's list but not to the object's.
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
    // The misspelt suffix is not cut off or corrected: it stays part of the image reference, and
    // the warning is the only sign of it.
    EXPECT_EQ(load.scene->images, (std::vector<std::string>{"Images/a.tga (sequense)"}));
    // Fatal, since the checks below index three entries. They also fix the order of the warnings,
    // which follows the order of the lines.
    ASSERT_EQ(load.warnings.size(), 3u);
    EXPECT_EQ(load.warnings[0].rfind(scenePath + ":2: LoadObjekt is no keyword", 0), 0u)
        << load.warnings[0];
    EXPECT_EQ(load.warnings[1].rfind(scenePath + ":3: \" (sequense)\"", 0), 0u) << load.warnings[1];
    EXPECT_EQ(load.warnings[2].rfind(scenePath + ":4: LoadObjects is no keyword", 0), 0u)
        << load.warnings[2];
}

TEST_F(SceneReader, AMissingSceneFileIsAnErrorNamingIt) {
    const std::string missing = folder.native("Scenes/none.zrs");
    // Both elements have to be std::string for the braced list to have one type, hence the
    // explicit string() on the second.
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
        // The image line after the object shows that reading goes on past an object that has no
        // usable file, instead of stopping or refusing the scene.
        const auto scenePath =
            folder.write("Scenes/shot.zrs", "LoadObject " + reference + "\nBGImage Images/a.tga\n");
        // The bounded call hands back a number, so all conditions are folded into 1 or 0 inside it
        // and checked once outside. The test on load.scene comes first because the conditions
        // after it dereference the optional.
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

// Unlike an object, which is kept without its images, a scene file that is not a regular file
// fails the whole load. Opening a FIFO that has no writer would block and /dev/zero has no end, so
// the kind of file has to be found out before any reading, and the load is bounded in time in case
// it is not.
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

TEST(SceneImages, SequencesAreNumberedPerFrameWithAtLeastTheirDigits) {
    struct Case {
        const char *reference;
        std::int32_t frame;
        int digits;
        const char *path;
    };
    // The number goes in front of the extension, which starts at the last dot of the file name
    // only: the dot in the folder "v1.2" does not count, so "noext" becomes "noext007". The digits
    // are a minimum, so 1234 at three digits stays 1234. A minus sign comes on top of them: -7 at
    // three digits gives "-007". References without the sequence suffix come back unchanged,
    // whatever the frame.
    const Case cases[] = {
        {"Images/clouds.tga (sequence)", 1, 3, "Images/clouds001.tga (sequence)"},
        {"Images/clouds.tga (sequence)", 42, 3, "Images/clouds042.tga (sequence)"},
        {"Images/clouds.tga (sequence)", 1234, 3, "Images/clouds1234.tga (sequence)"},
        {"Images/clouds.tga (sequence)", 0, 3, "Images/clouds000.tga (sequence)"},
        {"Images/clouds.tga (sequence)", -7, 3, "Images/clouds-007.tga (sequence)"},
        {"C:\\v1.2\\noext (sequence)", 7, 3, "C:\\v1.2\\noext007 (sequence)"},
        {"Images/a.b.tga (sequence)", 3, 3, "Images/a.b003.tga (sequence)"},
        {"Images/bg.tga (sequence)", 1, 4, "Images/bg0001.tga (sequence)"},
        {"Images/bg.tga (sequence)", 12345, 4, "Images/bg12345.tga (sequence)"},
        {"Images/bg.tga (sequence)", -1, 4, "Images/bg-0001.tga (sequence)"},
        {"Images/bg.tga (sequence)", 5, 8, "Images/bg00000005.tga (sequence)"},
        {"Clips/intro.avi (clip)", 9, 4, "Clips/intro.avi (clip)"},
        {"Images/sky.tga", 9, 4, "Images/sky.tga"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.reference) + " at " + std::to_string(c.frame) + ", " +
                     std::to_string(c.digits) + " digits");
        EXPECT_EQ(standin::imageAtFrame(c.reference, c.frame, c.digits), c.path);
    }
}

// A file shows a sequence's padding when it is a frame of the range written with more digits
// than the frame has; a frame written with just its own digits fits any shorter padding.
TEST(SceneImages, AFrameFileShowsThePaddingItsNumberIsWrittenWith) {
    struct Case {
        const char *label;
        const char *fileName;
        const char *sequenceName;
        std::int32_t first, last, step;
        // Empty when the file name says nothing about the padding, which is a normal answer and
        // not an error.
        std::optional<int> padding;
    };
    // Only paddings of three to eight digits are recognised. With frames 1 to 9 by 2, bg0002.tga
    // is off the step and reveals nothing, while bg0003.tga gives 4. bg1000.tga reveals nothing
    // even inside its range, as frame 1000 is written that way at three digits as well as at four.
    // The sign is not counted as a digit, so bg-0002.tga gives 4, and frame 0 never carries one.
    const Case cases[] = {
        {"three digits", "bg001.tga", "bg.tga", 1, 3, 1, 3},
        {"four digits", "bg0001.tga", "bg.tga", 1, 3, 1, 4},
        {"eight digits", "bg00000003.tga", "bg.tga", 1, 3, 1, 8},
        {"nine digits are not looked for", "bg000000003.tga", "bg.tga", 1, 3, 1, std::nullopt},
        {"frame 0 of four digits", "bg0000.tga", "bg.tga", 0, 3, 1, 4},
        {"a negative frame", "bg-0002.tga", "bg.tga", -5, 0, 1, 4},
        {"frame 0 with a sign", "bg-0000.tga", "bg.tga", -5, 0, 1, std::nullopt},
        {"a frame of its own digits shows none", "bg1000.tga", "bg.tga", 1, 1200, 1, std::nullopt},
        {"two digits", "bg01.tga", "bg.tga", 1, 3, 1, std::nullopt},
        {"a frame before the range", "bg0001.tga", "bg.tga", 2, 3, 1, std::nullopt},
        {"a frame after the range", "bg0004.tga", "bg.tga", 1, 3, 1, std::nullopt},
        {"a frame off the step", "bg0002.tga", "bg.tga", 1, 9, 2, std::nullopt},
        {"a frame on the step", "bg0003.tga", "bg.tga", 1, 9, 2, 4},
        {"a step below 1 is 1", "bg0002.tga", "bg.tga", 1, 3, 0, 4},
        {"another extension", "bg0001.tif", "bg.tga", 1, 3, 1, std::nullopt},
        {"another name", "fg0001.tga", "bg.tga", 1, 3, 1, std::nullopt},
        {"letters in the number", "bg00a1.tga", "bg.tga", 1, 3, 1, std::nullopt},
        {"no number", "bg.tga", "bg.tga", 1, 3, 1, std::nullopt},
        {"a name without an extension", "noext0002", "noext", 1, 3, 1, 4},
        {"a name of two dots", "a.b0002.tga", "a.b.tga", 1, 3, 1, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(standin::framePaddingOf(c.fileName, c.sequenceName, c.first, c.last, c.step),
                  c.padding);
    }
}

// The reader numbers a sequence with the fewest digits a file of its frames is padded to, as
// the host keeps a sequence's padding; with none, three.
TEST_F(SceneReader, ASequenceIsNumberedAsTheFilesPresentArePadded) {
    struct Case {
        const char *label;
        const char *range;
        std::vector<std::string> files; // in Images/
        // Pairs of a frame and the file name expected for it, without folder, extension or suffix.
        // The frames asked for need not have a file present.
        std::vector<std::pair<std::int32_t, std::string>> frames;
    };
    // With bg0001.tga and bg002.tga present the paddings are 4 and 3, so the fewest, 3, wins and
    // frame 1 becomes bg001. In the range 998 to 1001 the padding of 4 comes from bg0998.tga and
    // bg0999.tga, as bg1000.tga and bg1001.tga reveal none. The range "3 1" contains no frame, so
    // bg0003.tga is ignored and three digits apply.
    const Case cases[] = {
        {"three digits", "1 3", {"bg001.tga", "bg002.tga"}, {{1, "bg001"}, {3, "bg003"}}},
        {"four digits", "1 3", {"bg0001.tga", "bg0002.tga"}, {{1, "bg0001"}, {3, "bg0003"}}},
        {"four digits past frame 999",
         "998 1001",
         {"bg0998.tga", "bg0999.tga", "bg1000.tga", "bg1001.tga"},
         {{998, "bg0998"}, {1000, "bg1000"}}},
        {"frames of their own digits only", "1000 1002", {"bg1000.tga"}, {{1001, "bg1001"}}},
        {"none present", "1 3", {}, {{1, "bg001"}}},
        {"the first frame missing", "1 3", {"bg0002.tga"}, {{1, "bg0001"}}},
        {"three and four digits: the fewest", "1 3", {"bg0001.tga", "bg002.tga"}, {{1, "bg001"}}},
        {"four and five digits: the fewest", "1 3", {"bg00002.tga", "bg0003.tga"}, {{2, "bg0002"}}},
        {"eight digits", "1 3", {"bg00000001.tga"}, {{2, "bg00000002"}}},
        {"nine digits", "1 3", {"bg000000001.tga"}, {{1, "bg001"}}},
        {"a file outside the range", "5 9", {"bg0001.tga"}, {{5, "bg005"}}},
        {"a file off the step", "1 9 2", {"bg0002.tga"}, {{1, "bg001"}}},
        {"negative frames", "-2 0", {"bg-0002.tga"}, {{-1, "bg-0001"}, {0, "bg0000"}}},
        {"no frame in the range", "3 1", {"bg0003.tga"}, {{3, "bg003"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Files left by the previous case would take part in the search for the padding, so the
        // folder is emptied before each case writes its own.
        std::filesystem::remove_all(folder.native("Images"));
        for (const std::string &file : c.files) {
            folder.write("Images/" + file, file);
        }
        const auto scenePath =
            folder.write("Scenes/shot.zrs", "FrameRange " + std::string(c.range) +
                                                "\nBGImage Images/bg.tga (sequence)\n");
        const auto load = standin::loadSceneFile(scenePath);
        ASSERT_TRUE(load.scene.has_value()) << load.error;
        // imageAt takes the reference exactly as the scene line spells it, suffix included, and
        // uses the padding found during the load.
        for (const auto &[frame, name] : c.frames) {
            EXPECT_EQ(load.scene->imageAt("Images/bg.tga (sequence)", frame),
                      "Images/" + name + ".tga (sequence)");
        }
    }
}

// Whichever way a scene names a sequence, its padding is found where the files are; what is no
// file does not count.
TEST_F(SceneReader, ASequencesPaddingIsFoundWhereItsFilesAre) {
    folder.write("Images/bg0001.tga", "1");
    folder.write("Other/bg0001.tga", "1");
    // A folder named like a frame of four digits. If it counted as a file, the last sequence would
    // be padded to 4.
    std::filesystem::create_directories(folder.native("Folders/bg0001.tga"));
    folder.write("Objects/seq.zob",
                 objectFile(surface("S", imageSubChunk("TIMG", "Other/bg.tga (sequence)"))));
    // One sequence is named by a host absolute path, one by an object's surface and one by a
    // relative path in the scene, so the search must cope with each of these.
    const std::string absolute = folder.host("Images") + "\\bg.tga (sequence)";
    const auto scenePath =
        folder.write("Scenes/shot.zrs", "FrameRange 1 2\n"
                                        "BGImage " +
                                            absolute +
                                            "\n"
                                            "LoadObject Objects/seq.zob\n"
                                            "BGImage Folders/bg.tga (sequence)\n");
    const auto load = standin::loadSceneFile(scenePath);
    ASSERT_TRUE(load.scene.has_value()) << load.error;
    // The keys are the references as written, not resolved paths. Folders/bg.tga has no entry
    // because nothing was found for it, and the check below shows it falling back to three digits.
    // The transparent comparator makes the type match that of sequenceDigits, which the comparison
    // needs.
    const std::map<std::string, int, std::less<>> expected{{absolute, 4},
                                                           {"Other/bg.tga (sequence)", 4}};
    EXPECT_EQ(load.scene->sequenceDigits, expected);
    EXPECT_EQ(load.scene->imageAt("Folders/bg.tga (sequence)", 1), "Folders/bg001.tga (sequence)");
}

TEST(SceneBuilders, BuildTheSameModelAndLinesAsTheReader) {
    standin::Scene scene;
    // The step is left out here, yet the line reads "FrameRange 1 3 1": the default of 1 is
    // written out in full.
    scene.setFrameRange(1, 3);
    scene.addObject("Objects/box.zob", {"Images/wood.tga", "Images/sky.tga"});
    scene.addNullObject("Pivot");
    // sky.tga is already listed through the object's surface, so this call adds a line but no
    // second image. The keyword defaults to BGImage; the next call passes another one.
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
