/*
 * Runs the object and image list building against a made-up scene and checks which host calls it
 * makes, in what order, and which entries end up in the plan. The scene is plain data that
 * captureless callbacks in C service tables reach through one global pointer, so the fixture has
 * to set that pointer and install the tables before a walk and clear both afterwards. The
 * callbacks log what they are asked, which lets a test check calls that should not happen as well
 * as the resulting lists. Files exist only where a test creates them, so most listed sources are
 * expected to be reported as not found. The last test needs no scene and checks how a frame's path
 * is reduced to the name of its sequence.
 */
#include "exporter/scan/file_lists.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"
#include "exporter/scan/sequence_frames.h"
#include "host/zr_services.h"
#include "tests/exporter/scan/scan_fixtures.h"

namespace exporter {
namespace {

// A scene served through the host's C tables, recording every call the walk makes.
struct FakeScene {
    // With no file, the host answers a null pointer. The default counts keep an object clear of
    // the null object rule, so tests about names can give the file alone.
    struct Object {
        std::optional<std::string> file;
        std::int32_t points = 4;
        std::int32_t polygons = 1;
    };
    using ImageAtFrame = std::function<std::optional<std::string>(std::int32_t frame)>;

    // Item and image ids are positions in these vectors plus one, because 0 is the answer for "no
    // more".
    std::vector<Object> objects;
    std::vector<ImageAtFrame> images;
    std::vector<std::string> calls;
    // Kept apart from the calls, so that a test on frame numbers can compare plain integers and
    // the call log stays short.
    std::vector<std::int32_t> framesAsked;
    // One buffer serves object and image names alike, so code that keeps the pointer past the next
    // query reads other text or freed memory. A walk has to copy the path before it asks again.
    std::string handedOut; // the last text given to the walk, alive until the next query
};

// The service tables hold plain function pointers, which cannot capture anything, so the callbacks
// find the current scene here. It is null outside a running SceneWalkTest, and a callback made
// then would dereference null.
FakeScene *served = nullptr;
// Only its address matters: it is the handle given to the job, and the step callback compares
// against it to tell whether the same handle came back.
int monitorToken = 0;

const char *handOut(const std::optional<std::string> &text) {
    if (!text) {
        return nullptr;
    }
    served->handedOut = *text;
    return served->handedOut.c_str();
}

std::string itemText(const char *operation, ZrItemId id) {
    return std::string(operation) + " " + std::to_string(id);
}

// The first query logs its type and parent, while moving to the next item is not logged. With two
// objects the ids run 1, 2 and then 0, which ends the walk.
const ItemServices fakeItems = {
    [](std::int32_t type, ZrItemId parent) -> ZrItemId {
        served->calls.push_back("firstItem " + std::to_string(type) + " " + std::to_string(parent));
        return served->objects.empty() ? 0 : 1;
    },
    [](ZrItemId item) -> ZrItemId {
        return item < static_cast<ZrItemId>(served->objects.size()) ? item + 1 : 0;
    },
};

// Each query is logged before it is answered, so the log shows which counts were asked for and
// which were skipped. Ids are used as an index without a check, so only ids given out by the item
// table are valid here.
const ObjectServices fakeObjects = {
    [](ZrItemId item) {
        served->calls.push_back(itemText("objectFilename", item));
        return handOut(served->objects[item - 1].file);
    },
    [](ZrItemId item) {
        served->calls.push_back(itemText("pointCount", item));
        return served->objects[item - 1].points;
    },
    [](ZrItemId item) {
        served->calls.push_back(itemText("polygonCount", item));
        return served->objects[item - 1].polygons;
    },
};

// Moving from image to image is not logged, and frame queries go to their own list, so
// "firstImage" is the only trace of the image walk in the call log.
const ImageListServices fakeImages = {
    []() -> ZrImageId {
        served->calls.push_back("firstImage");
        return served->images.empty() ? 0 : 1;
    },
    [](ZrImageId image) -> ZrImageId {
        return image < static_cast<ZrImageId>(served->images.size()) ? image + 1 : 0;
    },
    [](ZrImageId image, std::int32_t frame) {
        served->framesAsked.push_back(frame);
        return handOut(served->images[image - 1](frame));
    },
};

// Only the step callback is filled in; calling one of the null members would crash the test. A
// step with a foreign handle is logged as "step? ", which makes the comparison of calls fail.
const MonitorServices fakeMonitor = {
    nullptr,
    [](MonitorHandle monitor, std::int32_t increment, const char *caption1,
       const char *caption2) -> std::int32_t {
        served->calls.push_back(std::string(monitor == &monitorToken ? "step " : "step? ") +
                                std::to_string(increment) + " " + caption1 + " / " + caption2);
        return 1;
    },
    nullptr,
    nullptr,
};

// Answers the same path whatever the frame. Without a "(sequence)" or "(clip)" ending in the path,
// the walk takes it for a still.
FakeScene::ImageAtFrame still(std::string path) {
    return [path](std::int32_t) { return path; };
}

class SceneWalkTest : public ScanTest {
protected:
    // The scene has to be in place before the tables are used, as the callbacks have no other way
    // to it. The base class goes first here and last in the teardown, so its own setup surrounds
    // the fake services.
    void SetUp() override {
        ScanTest::SetUp();
        served = &scene;
        HostServices &services = moduleState().services;
        services.items = &fakeItems;
        services.objects = &fakeObjects;
        services.images = &fakeImages;
        prepare(job);
    }

    // The module state outlives the fixture, so its tables are emptied again; otherwise a later
    // test could call into a scene that no longer exists.
    void TearDown() override {
        moduleState().services = HostServices{};
        served = nullptr;
        ScanTest::TearDown();
    }

    // Gives a job the fake monitor and a range of the single frame 1. A test that replaces the job
    // with a new one loses these settings and has to call this again if it depends on them.
    static void prepare(ExportJob &walkJob) {
        walkJob.run.monitorServices = &fakeMonitor;
        walkJob.run.monitor = &monitorToken;
        walkJob.frames.firstFrame = 1;
        walkJob.frames.lastFrame = 1;
        walkJob.frames.frameStep = 1;
    }

    std::vector<std::string> fileNames(const FileSet &set) const {
        std::vector<std::string> names;
        forEachInOrder(set.get(), [&](const FileNode &node) { names.push_back(node.fileName); });
        return names;
    }

    FakeScene scene;
};

// With an empty scene each walk makes just its opening query, so the log shows that both steps of
// a list surround that list's walk and that objects come before images.
TEST_F(SceneWalkTest, FourMonitorStepsAroundTheTwoWalks) {
    EXPECT_EQ(buildFileLists(scanInputOf(job, moduleState().services), job.plan), 1);
    EXPECT_EQ(scene.calls, (std::vector<std::string>{
                               "step 1 Obtaining Object File List / Processing",
                               "firstItem 0 0",
                               "step 1 Obtaining Object File List / Complete",
                               "step 1 Obtaining Image File List / Processing",
                               "firstImage",
                               "step 1 Obtaining Image File List / Complete",
                           }));
}

// An object is null only with exactly one point and no polygons. The third case shows that the
// polygon count is not asked for once the point count has ruled this out. The file is never
// created, so an object that is not null ends as not found.
TEST_F(SceneWalkTest, NullObjectRule) {
    struct Case {
        const char *label;
        std::int32_t points;
        std::int32_t polygons;
        const char *status;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"1 point, 0 polygons",
         1,
         0,
         "Determined to be null object",
         {"firstItem 0 0", "objectFilename 1", "pointCount 1", "polygonCount 1"}},
        {"1 point, 1 polygon",
         1,
         1,
         ">> FILE NOT FOUND <<",
         {"firstItem 0 0", "objectFilename 1", "pointCount 1", "polygonCount 1"}},
        {"2 points, 0 polygons",
         2,
         0,
         ">> FILE NOT FOUND <<",
         {"firstItem 0 0", "objectFilename 1", "pointCount 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Both the job and the scene start afresh in each case, or the entries and calls of the
        // case before would be counted again.
        job = makeJob();
        scene = FakeScene{};
        scene.objects = {{"Objects/a.zrob", c.points, c.polygons}};
        collectFiles(FileKind::Object, scanInputOf(job, moduleState().services), job.plan);
        EXPECT_EQ(scene.calls, c.calls);
        // An assertion that stops the test, because the next line dereferences the root of the
        // set.
        ASSERT_NE(job.plan.objectSet, nullptr);
        EXPECT_EQ(statusText(job.plan.objectSet->status), c.status);
        EXPECT_EQ(job.plan.objectCount, 1);
    }
}

TEST_F(SceneWalkTest, RepeatedAndMissingObjectFileNames) {
    // Item 2 repeats item 1 and gets no point query. Item 3 has no name and leaves the previous
    // path alone, so item 4 still counts as a repeat of item 1. Item 6 differs from item 1 in case
    // only: it is queried again, yet the set merges it with the first entry.
    scene.objects = {{"Objects/a.zrob"}, {"Objects/a.zrob"}, {std::nullopt},
                     {"Objects/a.zrob"}, {"Objects/b.zrob"}, {"objects/A.zrob"}};
    collectFiles(FileKind::Object, scanInputOf(job, moduleState().services), job.plan);
    // A repeat in a row is not looked at again, and an item without a file name neither
    // enters the list nor becomes the previous path; a repeat later on reaches the set,
    // which keeps one entry.
    EXPECT_EQ(scene.calls,
              (std::vector<std::string>{"firstItem 0 0", "objectFilename 1", "pointCount 1",
                                        "objectFilename 2", "objectFilename 3", "objectFilename 4",
                                        "objectFilename 5", "pointCount 5", "objectFilename 6",
                                        "pointCount 6"}));
    EXPECT_EQ(fileNames(job.plan.objectSet), (std::vector<std::string>{"a.zrob", "b.zrob"}));
    // The count is of entries, not of scene items: six items give two.
    EXPECT_EQ(job.plan.objectCount, 2);
    EXPECT_EQ(notFoundEntries(job.plan, job.paths).size(), 2u);
}

// Sources are tried side by side once there are enough of them: the set and the error list
// still come out in the order the host reported the files.
TEST_F(SceneWalkTest, ManyFilesAreClassifiedAndReportedInOrder) {
    constexpr int FRAMES = 300;
    const auto frameFile = [](std::int32_t frame) {
        char name[32];
        std::snprintf(name, sizeof name, "seq/f%03d.tga", frame);
        return std::string(name);
    };
    std::vector<std::string> missing;
    for (int frame = 1; frame <= FRAMES; ++frame) {
        // Every seventh frame is left without a file, 42 of the 300, so files found and not found
        // are mixed throughout the range. The expected path is put together with a backslash
        // because that is how the error entries give it.
        if (frame % 7 == 0) {
            missing.push_back(sourceOf("seq\\" + frameFile(frame).substr(4)));
        } else {
            createFile(frameFile(frame));
        }
    }
    // The "(sequence)" ending is what makes the walk ask at each frame instead of taking the first
    // answer as a still.
    scene.images = {[&](std::int32_t frame) { return frameFile(frame) + " (sequence)"; }};
    job.frames.lastFrame = FRAMES;

    collectFiles(FileKind::Image, scanInputOf(job, moduleState().services), job.plan);

    EXPECT_EQ(job.plan.imageCount, FRAMES);
    std::vector<std::string> notFound;
    for (const ErrorEntry &entry : notFoundEntries(job.plan, job.paths)) {
        EXPECT_EQ(entry.heading, "file not found: ");
        notFound.push_back(entry.detail);
    }
    // Compares the order too: the errors have to follow ascending frames even if the existence
    // tests finish in another order.
    EXPECT_EQ(notFound, missing);
    forEachInOrder(job.plan.imageSet.get(), [&](const FileNode &node) {
        const bool isMissing =
            std::find(missing.begin(), missing.end(), node.sourcePath) != missing.end();
        EXPECT_EQ(node.status, isMissing ? FileStatus::NotFound : FileStatus::Image)
            << node.sourcePath;
    });
}

// Names are compared without case, so the second file clashes with the first and gets the number
// 1. The third is the first source again, no longer in a row, and adds nothing.
TEST_F(SceneWalkTest, TwoSourcesOfOneNameAreBothListed) {
    scene.objects = {{"C:/a/wood.zrob"}, {"C:/b/Wood.zrob"}, {"C:/a/wood.zrob"}};
    collectFiles(FileKind::Object, scanInputOf(job, moduleState().services), job.plan);
    EXPECT_EQ(keysInOrder(job.plan.objectSet),
              (std::vector<std::string>{"1_wood.zrob", "wood.zrob"}));
    // "1_wood.zrob" sorts before "wood.zrob", the first entry and root, so the renamed entry is
    // its left child. The key is in lower case, but the destination keeps the capital of the
    // source.
    EXPECT_EQ(relativePathOf(*job.plan.objectSet->left, FileKind::Object, job.paths),
              "objects\\proj\\1_Wood.zrob");
    EXPECT_EQ(job.plan.objectSet->left->sourcePath, "C:\\b\\Wood.zrob");
}

// Checks how often an image is queried: a still or a clip once it has given a name, a sequence at
// each step of the range. The range ending at INT_MAX checks that the walk stops there, since
// adding the step to that frame would overflow.
TEST_F(SceneWalkTest, FramesAskedForAndEntriesMade) {
    // Puts two zeros before the number without padding to a width, so frame 3 gives "img003.tga"
    // and INT_MAX gives "img002147483647.tga".
    auto numbered = [](std::int32_t frame) -> std::optional<std::string> {
        return "Images/img00" + std::to_string(frame) + ".tga (sequence)";
    };
    struct Case {
        const char *label;
        std::int32_t first;
        std::int32_t last;
        std::int32_t step;
        FakeScene::ImageAtFrame image;
        std::vector<std::int32_t> frames;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"first frame after last", 5, 4, 1, still("Images/sky.tga"), {}, {}},
        {"a still is asked for at the first frame only",
         1,
         30,
         1,
         still("Images/sky.tga"),
         {1},
         {"sky.tga"}},
        {"a clip over a million frames is asked for once",
         -5,
         1000000,
         1,
         still("Clips/a.avi (clip)"),
         {-5},
         {"a.avi"}},
        {"no text at the first frames, then a still",
         1,
         9,
         1,
         [](std::int32_t frame) -> std::optional<std::string> {
             // Frames 1 and 2 have no name, so the walk has to go on asking until frame 3 and then
             // stop, well before frame 9.
             if (frame < 3) {
                 return std::nullopt;
             }
             return "Images/late.tga";
         },
         {1, 2, 3},
         {"late.tga"}},
        {"a numbered sequence",
         1,
         3,
         1,
         numbered,
         {1, 2, 3},
         {"img001.tga", "img002.tga", "img003.tga"}},
        {"step 2", 1, 5, 2, numbered, {1, 3, 5}, {"img001.tga", "img003.tga", "img005.tga"}},
        {"step 0 taken as 1",
         1,
         3,
         0,
         numbered,
         {1, 2, 3},
         {"img001.tga", "img002.tga", "img003.tga"}},
        {"negative step taken as 1", 1, 2, -4, numbered, {1, 2}, {"img001.tga", "img002.tga"}},
        {"range ends at the largest frame number",
         INT_MAX - 1,
         INT_MAX,
         1,
         numbered,
         {INT_MAX - 1, INT_MAX},
         {"img002147483646.tga", "img002147483647.tga"}},
        {"no text at a frame skips that frame",
         1,
         3,
         1,
         [](std::int32_t frame) -> std::optional<std::string> {
             if (frame == 2) {
                 return std::nullopt;
             }
             return "Images/f" + std::to_string(frame) + ".tga (sequence)";
         },
         {1, 2, 3},
         {"f1.tga", "f3.tga"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        job = makeJob();
        // Sets the monitor and the default range on the new job; the range is then overwritten, so
        // this has to come before the three lines below.
        prepare(job);
        job.frames.firstFrame = c.first;
        job.frames.lastFrame = c.last;
        job.frames.frameStep = c.step;
        scene = FakeScene{};
        scene.images = {c.image};
        collectFiles(FileKind::Image, scanInputOf(job, moduleState().services), job.plan);
        EXPECT_EQ(scene.framesAsked, c.frames);
        EXPECT_EQ(fileNames(job.plan.imageSet), c.names);
        EXPECT_EQ(job.plan.imageCount, static_cast<std::int32_t>(c.names.size()));
        // Every file is missing: one error entry tells of one existence test per entry.
        EXPECT_EQ(notFoundEntries(job.plan, job.paths).size(), c.names.size());
    }
}

// The frame range limits images only. An empty range leaves the image set null, while objects are
// listed as usual.
TEST_F(SceneWalkTest, FirstFrameAfterLastStillListsObjects) {
    job.frames.firstFrame = 2;
    job.frames.lastFrame = 1;
    scene.objects = {{"Objects/a.zrob"}};
    scene.images = {still("Images/sky.tga")};
    buildFileLists(scanInputOf(job, moduleState().services), job.plan);
    EXPECT_EQ(job.plan.objectCount, 1);
    EXPECT_EQ(job.plan.imageSet, nullptr);
}

// The ending in brackets is removed before the file is looked up, and only "(clip)" sets the flag.
// A clip whose file does not exist keeps the flag but has the not found status.
TEST_F(SceneWalkTest, SuffixesAreCutAndOnlyClipsFlagged) {
    createFile("Clips/intro.avi");
    createFile("Images/clouds001.tga");
    scene.images = {still("Images/clouds001.tga (sequence)"), still("Clips/intro.avi (clip)"),
                    still("Clips/gone.avi (clip)"), still("Images/")};
    collectFiles(FileKind::Image, scanInputOf(job, moduleState().services), job.plan);
    std::vector<std::string> seen;
    forEachInOrder(job.plan.imageSet.get(), [&](const FileNode &node) {
        seen.push_back("[" + node.fileName + "] " + node.sourcePath + " clip " +
                       std::to_string(node.isClip) + " " + std::string(statusText(node.status)));
    });
    const std::string content = *job.paths.contentDir;
    EXPECT_EQ(seen, (std::vector<std::string>{
                        // A path that ends in a separator names the empty file name.
                        "[] " + content + "\\Images\\ clip 0 >> FILE NOT FOUND <<",
                        "[clouds001.tga] " + content +
                            "\\Images\\clouds001.tga clip 0 Determined to be an image",
                        "[gone.avi] " + content + "\\Clips\\gone.avi clip 1 >> FILE NOT FOUND <<",
                        "[intro.avi] " + content +
                            "\\Clips\\intro.avi clip 1 Determined to be a Volari clip",
                    }));
}

// Pads the frame to three digits, so 7 becomes "007". The minimum keeps the subtraction from
// wrapping around for longer numbers: 1234 gets no zeros instead of a huge count.
FakeScene::ImageAtFrame sequence(std::string folder, std::string name) {
    return [folder, name](std::int32_t frame) {
        std::string number = std::to_string(frame);
        number.insert(0, 3 - std::min<std::size_t>(3, number.size()), '0');
        return folder + "/" + name + number + ".tga (sequence)";
    };
}

// Sequences are numbered in the order they are met, with stills left out: A is 0, B is 1 and D is
// 2. B's frames clash with A's and take the number 1. C's still comes after D's second frame, so
// it is the one renamed, and it belongs to no sequence.
TEST_F(SceneWalkTest, FramesKnowTheSequenceTheyBelongTo) {
    job.frames.lastFrame = 2;
    // D's still is D's first frame as well: one file, listed once, in D's sequence.
    scene.images = {sequence("A", "clouds"), still("D/leaf001.tga"), sequence("B", "clouds"),
                    sequence("D", "leaf"), still("C/leaf002.tga")};
    collectFiles(FileKind::Image, scanInputOf(job, moduleState().services), job.plan);
    std::vector<std::string> seen;
    forEachInOrder(job.plan.imageSet.get(), [&](const FileNode &node) {
        // Skips the content folder and the separator after it, then takes one character, which is
        // enough because the folders here have names of one letter.
        const std::string folder = node.sourcePath.substr(job.paths.contentDir->size() + 1, 1);
        std::string sequence = std::to_string(node.sequenceOrder) + " ";
        // The order is an index into the plan's sequences, so it has to be checked first: for a
        // still it is -1, which at() would reject with an exception.
        if (node.sequenceOrder != NOT_A_FRAME) {
            const ImageSequence &met = job.plan.imageSequences.at(node.sequenceOrder);
            sequence += met.name + " " + met.source.substr(job.paths.contentDir->size());
        } else {
            sequence += " ";
        }
        seen.push_back(keyOf(node) + " " + folder + " " + sequence);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "1_clouds001.tga B 1 clouds.tga \\B\\clouds.tga",
                        "1_clouds002.tga B 1 clouds.tga \\B\\clouds.tga",
                        "1_leaf002.tga C -1  ",
                        "clouds001.tga A 0 clouds.tga \\A\\clouds.tga",
                        "clouds002.tga A 0 clouds.tga \\A\\clouds.tga",
                        "leaf001.tga D 2 leaf.tga \\D\\leaf.tga",
                        "leaf002.tga D 2 leaf.tga \\D\\leaf.tga",
                    }));
}

// The frame number decides how many digits go. In "shot2001" at frame 1, the 1 and the zeros
// before it are removed and the 2 stays as part of the name. In "clouds0042" at frame 7 the digits
// do not match the frame, so the whole run goes. A minus sign goes together with its number.
TEST(SequenceReferenceTest, TheFrameNumberComesOut) {
    struct Case {
        const char *label;
        const char *framePath;
        std::int32_t frame;
        const char *reference;
    };
    const Case cases[] = {
        {"three digits", "A/clouds001.tga", 1, "A/clouds.tga"},
        {"more digits", "C:\\A\\clouds1234.tga", 1234, "C:\\A\\clouds.tga"},
        {"a name ending in a digit", "A/shot2001.tga", 1, "A/shot2.tga"},
        {"a negative frame", "A/c-007.tga", -7, "A/c.tga"},
        {"no extension", "A/clouds010", 10, "A/clouds"},
        {"numbered otherwise: the digits go", "A/clouds0042.tga", 7, "A/clouds.tga"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(sequenceReferenceOf(row.framePath, row.frame), row.reference);
    }
}

} // namespace
} // namespace exporter
