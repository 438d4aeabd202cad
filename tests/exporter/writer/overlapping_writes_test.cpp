// Enough files for their writes to overlap on threads: what the monitor, the error list and
// the destinations show is what one write after another would have shown.
#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "exporter/writer/export_steps.h"
#include "tests/exporter/writer/object_builder.h"
#include "tests/exporter/writer/writer_fixtures.h"
#include "tests/support/scoped_system_call_fault.h"

namespace writer_test {
namespace {

using exporter::FileKind;

constexpr int IMAGES = 40;

std::string imageName(int index) {
    char name[16];
    std::snprintf(name, sizeof name, "img%02d.tga", index);
    return name;
}

bool isIn(const std::vector<int> &list, int index) {
    return std::find(list.begin(), list.end(), index) != list.end();
}

class OverlappingWritesTest : public WriterTest {};

TEST_F(OverlappingWritesTest, OverlappingCopiesAreReportedInSetOrder) {
    std::vector<int> everyImage(IMAGES);
    for (int index = 0; index < IMAGES; ++index) {
        everyImage[static_cast<std::size_t>(index)] = index;
    }
    // Destinations blocked by a folder cannot be written; missing sources the scan reports.
    const struct {
        const char *label;
        std::vector<int> blocked;
        std::vector<int> missing;
    } cases[] = {
        {"every copy succeeds", {}, {}},
        {"failures spread over the set", {3, 17, 18, 39}, {0, 20}},
        {"every destination blocked", everyImage, {}},
    };
    int rowNumber = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        const std::string folder = "Images" + std::to_string(++rowNumber);
        const std::filesystem::path images = exportDir() / folder / "images";
        exporter::freeFileSet(job.plan.imageSet);
        job.plan.imageCount = 0;
        job.errors.clear();
        hostCalls().clear();
        aimAt(exportDir() / folder, "");
        for (int index = 0; index < IMAGES; ++index) {
            if (!isIn(row.missing, index)) {
                writeFile(content() / folder / imageName(index), "pixels " + imageName(index));
            }
            listFile(FileKind::Image, folder + "/" + imageName(index));
        }
        exporter::createContentDirectories(job);
        std::vector<std::string> expectedErrors = errorHeadings();
        std::vector<std::string> expectedCalls;
        for (int index = 0; index < IMAGES; ++index) {
            if (isIn(row.blocked, index)) {
                std::filesystem::create_directories(images / imageName(index));
                if (!isIn(row.missing, index)) {
                    expectedErrors.push_back("error writing file: " + host(images) + "\\" +
                                             imageName(index));
                }
            }
            expectedCalls.push_back("step 0 none \"" + imageName(index) + "\"");
            expectedCalls.push_back("step 1 none none");
        }

        exporter::exportImageFiles(job.plan.imageSet, job);

        EXPECT_EQ(hostCalls(), expectedCalls);
        EXPECT_EQ(errorHeadings(), expectedErrors);
        for (int index = 0; index < IMAGES; ++index) {
            if (!isIn(row.blocked, index) && !isIn(row.missing, index)) {
                EXPECT_EQ(readFile(images / imageName(index)), "pixels " + imageName(index))
                    << index;
            }
        }
    }
}

// A copy that fails while others run beside it is one failure: its entry is the one error, its
// destination keeps the earlier export's file, no temporary file is left, every other image
// lands. Which copy meets the nth call depends on the workers' timing, so the test finds it
// by its error.
TEST_F(OverlappingWritesTest, AFailureAmongOverlappingCopiesLosesNothing) {
    const std::filesystem::path images = exportDir() / "images";
    for (int index = 0; index < IMAGES; ++index) {
        writeFile(content() / imageName(index), "pixels " + imageName(index));
        listFile(FileKind::Image, imageName(index));
        writeFile(images / imageName(index), "earlier " + imageName(index));
    }
    exporter::createContentDirectories(job);
    // A copy written short, then a call that meets a full disk; a landing whose rename fails.
    for (const testsupport::SystemCallFault &armed :
         {testsupport::shortened(platform::SystemCall::CopyFileRange, IMAGES / 2, ENOSPC),
          testsupport::failing(platform::SystemCall::Rename, IMAGES / 2, EIO)}) {
        SCOPED_TRACE(static_cast<int>(armed.call));
        job.errors.clear();
        const testsupport::ScopedSystemCallFault fault(armed);

        exporter::exportImageFiles(job.plan.imageSet, job);

        EXPECT_TRUE(fault.fired());
        ASSERT_EQ(errorHeadings().size(), 1u);
        const std::string prefix = "error writing file: " + host(images) + "\\";
        const std::string failed = errorHeadings().front().substr(prefix.size());
        for (int index = 0; index < IMAGES; ++index) {
            const std::string name = imageName(index);
            EXPECT_EQ(readFile(images / name), (name == failed ? "earlier " : "pixels ") + name);
            writeFile(images / name, "earlier " + name);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(images),
                                std::filesystem::directory_iterator()),
                  IMAGES);
    }
}

// Each object names an image that is not listed: every rewrite adds its entry, and the entries
// come in set order whichever thread rewrote which object.
TEST_F(OverlappingWritesTest, ObjectsRewrittenSideBySideEnterTheirErrorsInSetOrder) {
    constexpr int OBJECTS = 40;
    std::vector<std::string> expected;
    for (int index = 0; index < OBJECTS; ++index) {
        const std::string name = "obj" + std::to_string(100 + index) + ".zrob";
        const std::string lost = "lost" + std::to_string(index) + ".tga";
        writeFile(
            content() / name,
            object_builder::objectFile({object_builder::surface(
                "Skin", {object_builder::subChunk("TIMG", object_builder::terminated(lost))})}));
        listFile(FileKind::Object, name);
        expected.push_back("reference not relocated: " + lost);
    }
    exporter::createContentDirectories(job);
    hostCalls().clear();
    job.errors.clear();

    exporter::exportObjectFiles(job.plan.objectSet, job.plan.imageSet, job);

    EXPECT_EQ(errorHeadings(), expected);
    EXPECT_EQ(hostCalls().size(), 2u * OBJECTS);
    for (int index = 0; index < OBJECTS; ++index) {
        const std::string name = "obj" + std::to_string(100 + index) + ".zrob";
        EXPECT_EQ(hostCalls()[2 * index], "step 0 none \"" + name + "\"");
        EXPECT_TRUE(std::filesystem::is_regular_file(exportDir() / "objects" / name)) << name;
    }
}

} // namespace
} // namespace writer_test
