// A scene file read by the stand-in host, walked through the services the host serves.
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"
#include "exporter/scan/file_lists.h"
#include "standin/host/host.h"
#include "standin/scene/scene.h"
#include "tests/exporter/scan/scan_fixtures.h"

namespace exporter {
namespace {

// Writes the low size bytes of value, highest first: shift starts at (size - 1) * 8 and steps down
// to 0, so value 16 with size 2 gives the bytes 00 10. Higher bits are dropped without notice.
void appendBigEndian(std::string &bytes, std::uint32_t value, int size) {
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

// An object file with one surface whose texture is the given image reference.
std::string objectWithTexture(const std::string &reference) {
    // The zero and the pad count towards the sub-chunk's size. Images/wood.tga has 15 characters,
    // so its zero makes 16 and no pad follows.
    std::string texture = reference;
    texture.push_back('\0');
    if (texture.size() % 2 != 0) {
        texture.push_back('\0');
    }
    // The length 6 is given because the text holds zeros; without it the string would end at Wood
    // and lose its zero and pad byte.
    std::string surface("Wood\0\0", 6);
    surface += "TIMG";
    appendBigEndian(surface, static_cast<std::uint32_t>(texture.size()), 2);
    surface += texture;
    // The type ZROB stands inside form, so the FORM length counts it. With a 16-byte texture,
    // surface is 28 bytes, form 40 and the file 48.
    std::string form = "ZROB";
    form += "SURF";
    appendBigEndian(form, static_cast<std::uint32_t>(surface.size()), 4);
    form += surface;
    std::string file = "FORM";
    appendBigEndian(file, static_cast<std::uint32_t>(form.size()), 4);
    return file + form;
}

class StandinSceneTest : public ScanTest {
protected:
    void TearDown() override {
        // The service table lives outside the fixture, while the host that filled it is a local of
        // the test body and already gone here. Clearing the table keeps a later test from calling
        // through it.
        moduleState().services = HostServices{};
        ScanTest::TearDown();
    }

    void writeFile(const std::string &relative, const std::string &bytes) const {
        // Called for the folders it makes; the stream below then truncates its one-byte file.
        createFile(relative);
        std::ofstream(content_ / relative, std::ios::binary) << bytes;
    }
};

TEST_F(StandinSceneTest, SceneFileGivesTheExpectedLists) {
    // wood.tga is named in the object and not in the scene, so it can be listed only if the scan
    // opens box.zrob.
    writeFile("Objects/box.zrob", objectWithTexture("Images/wood.tga"));
    for (const char *present : {"Images/wood.tga", "Images/sky.tga", "Images/clouds001.tga",
                                "Images/clouds002.tga", "Clips/intro.avi"}) {
        createFile(present);
    }
    writeFile("Scenes/shot.zrs", "FrameRange 1 3\r\n"
                                 "LoadObject Objects/box.zrob\r\n"
                                 "NullObject Pivot\r\n"
                                 "LoadObject Objects/box.zrob\r\n"
                                 "BGImage Images/sky.tga\r\n"
                                 "TextureImage Images/clouds.tga (sequence)\r\n"
                                 "TextureImage Clips/intro.avi (clip)\r\n"
                                 "Plugin ImageFilter 1 Blur\r\n");
    standin::SceneLoad load = standin::loadSceneFile((content_ / "Scenes/shot.zrs").string());
    ASSERT_TRUE(load.scene) << load.error;

    standin::Host host;
    host.setScene(*load.scene);
    HostServices &services = moduleState().services;
    services.items = static_cast<const ItemServices *>(host.lookup(ZR_SERVICE_ITEMS));
    services.objects = static_cast<const ObjectServices *>(host.lookup(ZR_SERVICE_OBJECTS));
    services.images = static_cast<const ImageListServices *>(host.lookup(ZR_SERVICE_IMAGES));
    job.run.monitorServices = static_cast<const MonitorServices *>(host.lookup(ZR_SERVICE_MONITOR));
    job.run.monitor = job.run.monitorServices->monitorOpen(4, -1, -1, 0, "Generating File List",
                                                           "Initialization", "Processing");
    // Frames 1 to 3 turn clouds.tga (sequence) into clouds001.tga to clouds003.tga. The last of
    // these was not created above, so it has to come out as not found.
    job.frames.firstFrame = load.scene->firstFrame;
    job.frames.lastFrame = load.scene->lastFrame;
    job.frames.frameStep = load.scene->frameStep;

    EXPECT_EQ(buildFileLists(scanInputOf(job, moduleState().services), job.plan), 1);
    job.run.monitorServices->monitorClose(job.run.monitor);

    auto describe = [&](const FileSet &set, FileKind kind) {
        std::vector<std::string> lines;
        forEachInOrder(set.get(), [&](const FileNode &node) {
            lines.push_back(relativePathOf(node, kind, job.paths) + " " +
                            std::string(exporter::statusText(node.status)));
        });
        return lines;
    };
    // box.zrob is loaded twice but listed once. It stands before Pivot, which plain byte order
    // would reverse, so the order of the set ignores case here.
    EXPECT_EQ(describe(job.plan.objectSet, FileKind::Object),
              (std::vector<std::string>{
                  "objects\\proj\\box.zrob >> File Located <<",
                  "objects\\proj\\Pivot Determined to be null object",
              }));
    EXPECT_EQ(describe(job.plan.imageSet, FileKind::Image),
              (std::vector<std::string>{
                  "images\\proj\\clouds001.tga Determined to be an image",
                  "images\\proj\\clouds002.tga Determined to be an image",
                  "images\\proj\\clouds003.tga >> FILE NOT FOUND <<",
                  "images\\proj\\intro.avi Determined to be a Volari clip",
                  "images\\proj\\sky.tga Determined to be an image",
                  "images\\proj\\wood.tga Determined to be an image",
              }));
    EXPECT_EQ(job.plan.objectCount, 2);
    EXPECT_EQ(job.plan.imageCount, 6);
    // The missing sequence file is the one error, and its detail is the source path in the content
    // folder, not the export path shown in the list.
    const std::vector<ErrorEntry> errors = notFoundEntries(job.plan, job.paths);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].detail, sourceOf("Images\\clouds003.tga"));
}

} // namespace
} // namespace exporter
