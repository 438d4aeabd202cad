#include "exporter/writer/scene_rewrite.h"

#include "standin/verify/scene_lines.h"
#include "tests/exporter/writer/writer_fixtures.h"
#include "tests/support/scoped_system_call_fault.h"

namespace writer_test {
namespace {

using exporter::FileKind;
using exporter::RewriteResult;

// Flattens the set to "name:description" strings in visiting order. For "Plugin ImageFilter 1
// Blur" the result is "Blur:ImageFilter": the last word is the node's name, the second word its
// description.
std::vector<std::string> pluginsInOrder(const exporter::PluginSet &set) {
    std::vector<std::string> plugins;
    exporter::forEachInOrder(set.get(), [&](const exporter::PluginNode &node) {
        plugins.push_back(node.name + ":" + node.description);
    });
    return plugins;
}

class SceneRewriteTest : public WriterTest {
protected:
    void SetUp() override {
        // The base must run first: it sets the content directory and scene name that aimAt and
        // listFile read. The aimAt below then replaces its destinations, which had no project,
        // with ones ending in /proj.
        WriterTest::SetUp();
        aimAt(exportDir(), "proj");
        writeFile(content() / "Objects" / "car.dat", "object");
        writeFile(content() / "Images" / "sky.tga", "image");
        listFile(FileKind::Object, "Objects/car.dat");
        listFile(FileKind::Image, "Images/sky.tga");
        // Both clips have the plain name intro.avi, so the second one clashes in the image set and
        // listFile retries with counter 1. That is where 1_intro.avi in the table below comes
        // from.
        for (const char *clip : {"Clips/intro.avi", "Other/intro.avi"}) {
            writeFile(content() / clip, "clip");
            listFile(FileKind::Image, clip, 1);
        }
        // Tests compare the whole error list, so it has to be empty before the first rewrite.
        ASSERT_EQ(job.errorCount(), 0);
        // The destination's folder must exist before a rewrite; one test removes it again to make
        // opening fail.
        std::filesystem::create_directories(exportDir() / "scenes" / "proj");
    }

    RewriteResult rewrite(std::string_view workingCopyBytes) {
        writeFile(workingCopy(), workingCopyBytes);
        return exporter::rewriteSceneFile(host(workingCopy()), *job.paths.modifiedScenePath,
                                          job.plan.objectSet, job.plan.imageSet, job);
    }

    // Lies beside the proj folder, not in it, so a test can remove proj and still have a readable
    // working copy.
    std::filesystem::path workingCopy() const { return exportDir() / "scenes" / "wc_zr_"; }
    std::string output() const { return readFile(exportDir() / "scenes" / "proj" / "demo.zrs"); }
};

TEST_F(SceneRewriteTest, RewritesEachKindOfLine) {
    const std::string longLine = "Comment " + std::string(3000, 'x');
    // Each row gives a line without its ending; the loop adds "\n" and expects "\r\n". A listed
    // reference becomes its destination path, so Objects/car.dat turns into objects\proj\car.dat.
    // References marked (sequence) or (clip) are relocated even when not listed, while an unmarked
    // one that is not found keeps its line and adds an error. The argument starts after exactly
    // one blank, which is why a second blank makes the lookup fail.
    const struct {
        const char *label;
        std::string in;
        std::string out;
        std::vector<std::string> errors;
        std::vector<std::string> plugins;
    } cases[] = {
        {"empty line", "", "", {}, {}},
        {"blanks only", "   ", "", {}, {}},
        {"keyword only", "LoadObject", "LoadObject", {}, {}},
        {"keyword and one blank", "LoadObject ", "LoadObject ", {}, {}},
        {"object", "LoadObject Objects/car.dat", "LoadObject objects\\proj\\car.dat", {}, {}},
        {"leading blanks",
         "  LoadObject Objects/car.dat",
         "LoadObject objects\\proj\\car.dat",
         {},
         {}},
        {"longer keyword",
         "LoadObjectLayer Objects/car.dat",
         "LoadObjectLayer objects\\proj\\car.dat",
         {},
         {}},
        {"lower-case keyword", "loadobject Objects/car.dat", "loadobject Objects/car.dat", {}, {}},
        {"object with a suffix drops it",
         "LoadObject Objects/car.dat (sequence)",
         "LoadObject objects\\proj\\car.dat",
         {},
         {}},
        {"suffix on another line",
         "Envelope Images/a.tga (sequence)",
         "Envelope Images/a.tga (sequence)",
         {},
         {}},
        {"image", "BGImage Images/sky.tga", "BGImage images\\proj\\sky.tga", {}, {}},
        {"texture image",
         "TextureImage Images/sky.tga",
         "TextureImage images\\proj\\sky.tga",
         {},
         {}},
        {"sequence, no lookup",
         "BGImage Images/clouds.tga (sequence)",
         "BGImage images\\proj\\clouds.tga (sequence)",
         {},
         {}},
        {"clip not listed",
         "TextureImage C:\\clips\\intro.avi (clip) x",
         "TextureImage images\\proj\\intro.avi (clip)",
         {},
         {}},
        {"clip listed under its plain name",
         "TextureImage Clips/intro.avi (clip)",
         "TextureImage images\\proj\\intro.avi (clip)",
         {},
         {}},
        {"second clip of that name goes to its own copy",
         "TextureImage Other/intro.avi (clip)",
         "TextureImage images\\proj\\1_intro.avi (clip)",
         {},
         {}},
        {"both suffixes count as sequence",
         "BGImage Images/c.tga (sequence) (clip)",
         "BGImage images\\proj\\c.tga (sequence)",
         {},
         {}},
        {"two blanks: argument begins with a blank",
         "LoadObject  Objects/car.dat",
         "LoadObject  Objects/car.dat",
         {"reference not relocated:  Objects\\car.dat"},
         {}},
        {"image not listed keeps its line",
         "BGImage Images/gone.tga",
         "BGImage Images/gone.tga",
         {"reference not relocated: Images\\gone.tga"},
         {}},
        {"object not listed keeps its line",
         "LoadObject Objects/gone.dat",
         "LoadObject Objects/gone.dat",
         {"reference not relocated: Objects\\gone.dat"},
         {}},
        {"plugin",
         "Plugin ImageFilter 1 Blur",
         "Plugin ImageFilter 1 Blur",
         {},
         {"Blur:ImageFilter"}},
        {"plugin with runs of blanks",
         "Plugin  Shader   2 Alpha extra",
         "Plugin  Shader   2 Alpha extra",
         {},
         {"Alpha:Shader"}},
        {"plugin without a name", "Plugin Shader 2", "Plugin Shader 2", {}, {}},
        {"long line passes whole", longLine, longLine, {}, {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        // All rows share one job, so leftovers from the row before would show up in this row's
        // comparison.
        job.errors.clear();
        exporter::freePluginSet(job.plugins);
        EXPECT_EQ(rewrite(row.in + "\n"), RewriteResult::Written);
        EXPECT_EQ(output(), row.out + "\r\n");
        EXPECT_EQ(errorHeadings(), row.errors);
        EXPECT_EQ(pluginsInOrder(job.plugins), row.plugins);
    }
}

// Verify states on its own what the rewrite may make of a line; it must take every line the
// rewrite writes as the rewrite of its original, or an export would fail its own check.
TEST_F(SceneRewriteTest, VerifyTakesEachLineItWritesAsTheRewriteOfItsOriginal) {
    const struct {
        const char *label;
        const char *line;
    } cases[] = {
        {"empty line", ""},
        {"blanks only", "   "},
        {"keyword only", "LoadObject"},
        {"keyword and one blank", "LoadObject "},
        {"object", "LoadObject Objects/car.dat"},
        {"leading blanks", "  LoadObject Objects/car.dat"},
        {"longer keyword", "LoadObjectLayer Objects/car.dat"},
        {"lower-case keyword", "loadobject Objects/car.dat"},
        {"object with a suffix and text after it", "LoadObject Objects/car.dat (clip) 1"},
        {"suffix on another line", "Envelope Images/a.tga (sequence)"},
        {"image", "BGImage Images/sky.tga"},
        {"longer image keyword", "TextureImageX Images/sky.tga"},
        {"sequence, text after it", "BGImage Images/clouds.tga (sequence) 7"},
        {"clip not listed, text after it", "TextureImage C:\\clips\\intro.avi (clip) x"},
        {"clip listed", "TextureImage Clips/intro.avi (clip)"},
        {"both suffixes", "BGImage Images/c.tga (clip) (sequence)"},
        {"a suffix right after the keyword", "BGImage (sequence)"},
        {"a suffix among the leading blanks", "  (clip) x"},
        {"two blanks", "LoadObject  Objects/car.dat"},
        {"image not listed", "BGImage Images/gone.tga"},
        {"plugin", "Plugin ImageFilter 1 Blur"},
        {"plugin without a name", "Plugin Shader 2"},
    };
    std::string scene;
    for (const auto &row : cases) {
        scene += std::string(row.line) + "\n";
    }
    ASSERT_EQ(rewrite(scene), RewriteResult::Written);
    const std::string written = output();
    std::size_t start = 0;
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        const std::size_t end = written.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = written.substr(start, end - start);
        EXPECT_TRUE(standin::isRewriteOf(line, row.line)) << line;
        start = end + 2;
    }
    EXPECT_EQ(start, written.size());
}

TEST_F(SceneRewriteTest, UnrelocatedReferenceNamesTheSceneFileThatHoldsIt) {
    rewrite("BGImage Images/gone.tga\n");
    // Stops here on an empty list, since errors[0] is read next.
    ASSERT_EQ(job.errorCount(), 1);
    EXPECT_EQ(job.errors[0].advice, exporter::toBackslashes(*job.paths.modifiedScenePath));
    EXPECT_EQ(job.errors[0].severity, 3);
    EXPECT_EQ(job.errors[0].category, 6);
}

TEST_F(SceneRewriteTest, StepsTheMonitorPerLineAndKeepsTheFirstPluginDescription) {
    // The three lines end in CRLF, in a bare newline and in nothing. Each must come out with
    // exactly one CRLF.
    EXPECT_EQ(rewrite("Plugin First 1 Blur\r\nPlugin Second 1 Blur\nFrameRange 1 3"),
              RewriteResult::Written);
    EXPECT_EQ(output(), "Plugin First 1 Blur\r\nPlugin Second 1 Blur\r\nFrameRange 1 3\r\n");
    // Both plugin lines stay in the output, but Blur is already in the set when the second one
    // arrives, so First remains its description.
    EXPECT_EQ(pluginsInOrder(job.plugins), std::vector<std::string>{"Blur:First"});
    // Lines are counted from 0, and the increment of 0 means that just the second caption changes.
    EXPECT_EQ(hostCalls(), (std::vector<std::string>{
                               "step 0 none \"Processing Line 0\"",
                               "step 0 none \"Processing Line 1\"",
                               "step 0 none \"Processing Line 2\"",
                           }));
}

TEST_F(SceneRewriteTest, WorkingCopyThatCannotBeOpenedWritesNothing) {
    // Calls the function directly because rewrite() would create the working copy.
    EXPECT_EQ(exporter::rewriteSceneFile(host(root_ / "missing"), *job.paths.modifiedScenePath,
                                         job.plan.objectSet, job.plan.imageSet, job),
              RewriteResult::SourceMissing);
    EXPECT_EQ(hostCalls(),
              std::vector<std::string>{"error \"Cannot open working copy of scene\" none"});
    EXPECT_FALSE(std::filesystem::exists(exportDir() / "scenes" / "proj" / "demo.zrs"));
}

TEST_F(SceneRewriteTest, DestinationThatCannotBeOpenedIsReported) {
    // This remove works on empty folders only, which holds because nothing has been written to
    // proj yet.
    std::filesystem::remove(exportDir() / "scenes" / "proj");
    EXPECT_EQ(rewrite("Plugin X 1 Y\n"), RewriteResult::WriteFailed);
    EXPECT_EQ(hostCalls(), std::vector<std::string>{
                               "error \"Unable to open destination\" \"(modified) scene file\""});
    // The input holds a plugin line, so a null set shows that no line was processed before the
    // destination failed to open.
    EXPECT_EQ(job.plugins, nullptr);
}

TEST_F(SceneRewriteTest, FailureHalfWayIsAShortWrite) {
    const struct {
        const char *label;
        platform::SystemCall call; // a write per line; the reads of the stream's buffer
    } cases[] = {{"write", platform::SystemCall::Fwrite}, {"read", platform::SystemCall::Read}};
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        writeFile(workingCopy(), "Comment a\nComment b\nComment c\n");
        const testsupport::ScopedSystemCallFault fault(testsupport::failing(row.call, 2, EIO));
        EXPECT_EQ(exporter::rewriteSceneFile(host(workingCopy()), *job.paths.modifiedScenePath,
                                             job.plan.objectSet, job.plan.imageSet, job),
                  RewriteResult::WriteFailed);
        EXPECT_TRUE(fault.fired());
    }
}

} // namespace
} // namespace writer_test
