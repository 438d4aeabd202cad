/*
 * Checks how references of a scene are resolved against a content folder, through the library
 * calls and through the zrhost command. The fixture lays out a small content folder with two files
 * beside it; a test fills a scene with references, runs the search over it and compares the
 * printed lines with a list written out in full, so order and wording count as much as number.
 * Further tests put folders, FIFOs and links where exported files belong and compare an export
 * with its original. The link tests run a real export first and swap files for links afterwards,
 * because the export has to succeed before it can be spoiled.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>

#include "platform/platform.h"
#include "standin/cli/zrhost.h"
#include "standin/verify/verify.h"
#include "tests/support/run_zrhost.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace testsupport;
namespace fs = std::filesystem;

// What verify prints for each reference that does not resolve.
std::vector<std::string> unresolvedLines(const standin::Scene &scene, const std::string &content) {
    std::vector<std::string> lines;
    // The order of the search is kept, as the tests compare whole lists and so also pin which
    // reference is reported first.
    for (const standin::UnresolvedReference &unresolved : standin::findUnresolved(scene, content)) {
        lines.push_back(standin::lineOf(unresolved));
    }
    return lines;
}

// Content holds one object, two images, frames 1 and 2 of a sequence and one clip; outside.tga and
// elsewhere.zob stand beside it. Names such as gone.tga, clouds003.tga and lost.avi are left out
// on purpose: the expected lines depend on their absence, so adding one of them here changes
// results in several tests.
class Verify : public ::testing::Test {
protected:
    Verify() {
        // One byte is enough, since the tests on this folder ask whether a file is there and where
        // it lies, not what it holds.
        for (const char *file :
             {"content/objects/box.zob", "content/images/wood.tga", "content/images/sky.tga",
              "content/images/clouds001.tga", "content/images/clouds002.tga",
              "content/images/intro.avi", "outside.tga", "elsewhere.zob"}) {
            folder.write(file, "x");
        }
        // Scenes name their files relative to this folder, and a path that ends up above it counts
        // as outside even when the file exists.
        content = folder.native("content");
    }

    TempFolder folder;
    std::string content;
};

// Mixes references that resolve with ones that do not, so that a line too many fails as surely as
// a line too few: seven findings come out of the eleven entries added and their three surfaces.
TEST_F(Verify, ListsEveryReferenceThatDoesNotResolveInsideTheContentFolder) {
    standin::Scene scene;
    scene.setFrameRange(1, 3);
    // Backslashes separate folders here as slashes do: images\wood.tga resolves and gives no line.
    // The outside.tga reference points at a file that exists, so its finding is about place, not
    // absence.
    scene.addObject("objects/box.zob", {"images\\wood.tga", "images\\gone.tga", "..\\outside.tga"});
    scene.addObject("objects/gone.zob");
    // A null object names no file, so it must give no line.
    scene.addNullObject("Pivot");
    // An absolute path is judged by where it leads: this one lies in the content folder and
    // resolves, while the next, equally absolute, does not.
    scene.addObject(platform::toHostPath(content + "/objects/box.zob"));
    scene.addObject(folder.host("elsewhere.zob"));
    // The two dots cancel "objects" and then climb out of content. The entry after it has a single
    // one, stays inside and resolves.
    scene.addObject("objects/../../elsewhere.zob");
    scene.addObject("objects/../objects/box.zob");
    scene.addImage("images/sky.tga");
    // The range 1 to 3 turns this into clouds001, clouds002 and clouds003; the first two exist, so
    // one line for frame 3 is left. A clip is one file instead, looked up without its "(clip)"
    // suffix and reported without a frame.
    scene.addImage("images/clouds.tga (sequence)");
    scene.addImage("images/intro.avi (clip)");
    scene.addImage("images/lost.avi (clip)");

    // The texts that contain (sequence)" or (clip)" need the delimiter x: a plain raw string would
    // end at that closing bracket and quote.
    const auto expected = std::vector<std::string>{
        R"(surface reference "images\gone.tga" of object "objects/box.zob": not found)",
        R"(surface reference "..\outside.tga" of object "objects/box.zob": outside the content folder)",
        R"(object "objects/gone.zob": not found)",
        "object \"" + folder.host("elsewhere.zob") + "\": outside the content folder",
        R"(object "objects/../../elsewhere.zob": outside the content folder)",
        R"x(image "images/clouds003.tga (sequence)" at frame 3: not found)x",
        R"x(image "images/lost.avi (clip)": not found)x",
    };
    EXPECT_EQ(unresolvedLines(scene, content), expected);
}

// A reference met again is listed once, where it was first met; the same reference of another
// object is a line of its own.
TEST_F(Verify, EachUnresolvedReferenceIsListedOnceWhereItIsFirstMet) {
    // A scene is built by a function rather than stored, so that the table can mix frame ranges,
    // objects and images freely.
    struct Case {
        const char *label;
        std::function<void(standin::Scene &)> build;
        std::vector<std::string> expected;
    };
    // In the third case the image is added before the object, yet the surface is the line
    // expected: objects with their surfaces are met ahead of images, and the image that names the
    // same file adds nothing.
    const Case cases[] = {
        {"an object loaded twice",
         [](standin::Scene &scene) {
             scene.addObject("objects/gone.zob");
             // An entry between the two loads shows that a repeat is recognised when it does not
             // directly follow the first.
             scene.addNullObject("Pivot");
             scene.addObject("objects/gone.zob");
         },
         {R"(object "objects/gone.zob": not found)"}},
        {"an object file's surfaces, the file loaded twice",
         [](standin::Scene &scene) {
             scene.addObject("objects/box.zob", {"images/gone.tga"});
             scene.addObject("objects/box.zob", {"images/gone.tga"});
         },
         {R"(surface reference "images/gone.tga" of object "objects/box.zob": not found)"}},
        {"a surface image that an image line names too",
         [](standin::Scene &scene) {
             scene.addImage("images/gone.tga");
             scene.addObject("objects/box.zob", {"images/gone.tga"});
         },
         {R"(surface reference "images/gone.tga" of object "objects/box.zob": not found)"}},
        {"one sequence on the surfaces of two objects",
         [](standin::Scene &scene) {
             // Frame 2 exists and frame 3 does not, which gives one line for each object. The
             // second object's own file is missing as well, and its surfaces are checked all the
             // same.
             scene.setFrameRange(2, 3);
             scene.addObject("objects/box.zob", {"images/clouds.tga (sequence)"});
             scene.addObject("objects/gone.zob", {"images/clouds.tga (sequence)"});
         },
         {R"x(surface reference "images/clouds003.tga (sequence)" of object "objects/box.zob" at frame 3: not found)x",
          R"(object "objects/gone.zob": not found)",
          R"x(surface reference "images/clouds003.tga (sequence)" of object "objects/gone.zob" at frame 3: not found)x"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh scene for each case, or the entries of the case before would add their lines.
        standin::Scene scene;
        c.build(scene);
        EXPECT_EQ(unresolvedLines(scene, content), c.expected);
    }
}

// The host loads a file; anything else standing at an exported file's name does not resolve,
// for plain verify (not found) and against the original (missing in the export) alike.
TEST_F(Verify, WhatIsNoFileWhereAnExportedImageShouldBeDoesNotResolve) {
    // The function gets the path where the image should be and puts something there that is not a
    // regular file and does not lead to one.
    struct Case {
        const char *label;
        std::function<void(const fs::path &image)> make;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path &image) { fs::create_directory(image); }},
        {"a link to a folder inside the export",
         [](const fs::path &image) {
             // The link's target is kept within the export, so that the case fails for being a
             // folder and not for leading outside.
             fs::create_directory(image.parent_path() / "inside");
             fs::create_directory_symlink(image.parent_path() / "inside", image);
         }},
        {"a FIFO", [](const fs::path &image) { ASSERT_EQ(::mkfifo(image.c_str(), 0600), 0); }},
        {"a link that leads nowhere",
         [](const fs::path &image) { fs::create_symlink(image.parent_path() / "none", image); }},
    };
    // The original side is complete, which leaves the export as the one side that can cause a
    // finding.
    folder.write("original/images/sky.tga", "sky");
    standin::Scene scene;
    scene.addImage("images/sky.tga");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path out = folder.native("out");
        // Clears what the last case left, since creating a folder, link or FIFO at a name already
        // taken would fail. A link is removed itself, not its target.
        fs::remove_all(out);
        fs::create_directories(out / "images");
        c.make(out / "images" / "sky.tga");
        EXPECT_EQ(unresolvedLines(scene, out.string()),
                  std::vector<std::string>{R"(image "images/sky.tga": not found)"});
        // The same scene serves as export and original; the two sides differ in their folders
        // alone.
        const standin::OriginalComparison compared = standin::compareWithOriginal(
            scene, out.string(), scene, folder.native("original").string());
        // The finding gives the exported name first and the original's in brackets. They are equal
        // here because one scene plays both parts.
        EXPECT_EQ(compared.lines,
                  std::vector<std::string>{R"(line 1: image "images/sky.tga" (original )"
                                           R"("images/sky.tga"): missing in the export)"});
        EXPECT_FALSE(compared.passed());
    }
}

TEST_F(Verify, SequencesAreCheckedAtEveryFrameOfTheRangeByItsStep) {
    struct Case {
        const char *label;
        std::int32_t first, last, step;
        // How many frames have no file, which is also the number of lines expected, as each
        // missing frame is listed separately.
        std::size_t missing;
    };
    // With frames 1 and 2 on disk, 1 to 5 lacks 3, 4 and 5. By steps of 2 the frames are 1, 3 and
    // 5, of which 3 and 5 are missing. Step 0 counts as 1, so 1 to 3 lacks frame 3; a range from 4
    // to 3 has no frame and no finding.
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
        EXPECT_EQ(unresolvedLines(scene, content).size(), c.missing);
    }
}

TEST_F(Verify, TheCommandExitsZeroOnlyWhenEverythingResolves) {
    // The range ends at frame 2 because clouds003.tga does not exist. This scene has CRLF line
    // ends and the next one LF, so both are read.
    const auto complete = folder.write("content/scenes/complete.zrs",
                                       "FrameRange 1 2\r\nLoadObject objects/box.zob\r\n"
                                       "BGImage images/clouds.tga (sequence)\r\n");
    const auto gaps = folder.write("content/scenes/gaps.zrs", "LoadObject objects/gone.zob\n");
    std::ostringstream out;
    std::ostringstream err;
    // No --content is given: the folder named in the output has to be found from the scene's own
    // place in content/scenes.
    EXPECT_EQ(zrhost::runVerify({complete}, {out, err}), zrhost::EXIT_SUCCEEDED);
    EXPECT_EQ(out.str(), complete + ": 0 references do not resolve inside " + content + '\n');
    // Empties the text so that the second run is compared alone. The error stream is not emptied,
    // so the check at the end covers both runs.
    out.str("");
    EXPECT_EQ(zrhost::runVerify({gaps, "--content", content}, {out, err}), zrhost::EXIT_FAILED);
    EXPECT_EQ(out.str(), "object \"objects/gone.zob\": not found\n" + gaps +
                             ": 1 reference does not resolve inside " + content + '\n');
    EXPECT_EQ(err.str(), "");
}

// The lines of a command's output, its last (the count or the summary) left out.
std::vector<std::string> findingsOf(const std::string &out) {
    std::vector<std::string> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) {
        lines.push_back(line);
    }
    // A command that printed nothing leaves no line to drop, and pop_back on an empty vector is
    // undefined.
    if (!lines.empty()) {
        lines.pop_back();
    }
    return lines;
}

// An export whose files are links to where they came from looks complete, but the host would
// load the originals: both forms of verify fail it and name each reference, a sequence's at its
// frame. A link that stays inside the export, or the export reached through a link, is fine.
TEST(VerifyLinks, AReferenceThatLeavesTheExportThroughALinkFailsWithAndWithoutTheOriginal) {
    struct Case {
        const char *label;
        std::function<void(const fs::path &content, const fs::path &out)> link;
        const char *via; // the folder verify is given for the export
        // Findings without --original; an empty list also means that both runs are expected to
        // succeed.
        std::vector<std::string> plain;
        std::vector<std::string> original; // ORIGINAL stands for the original's real folder
    };
    // Whatever stands at the name goes first, as a symlink cannot be created over an existing file
    // or folder.
    const auto linkTo = [](const fs::path &target, const fs::path &link) {
        fs::remove_all(link);
        fs::create_symlink(target, link);
    };
    const Case cases[] = {
        {"three exported files replaced by links to the originals",
         [&](const fs::path &content, const fs::path &out) {
             for (const char *name : {"sky.tga", "wood.tga", "clouds002.tga"}) {
                 linkTo(content / "images" / name, out / "images" / name);
             }
         },
         "out",
         {R"(image "images\sky.tga": outside the content folder)",
          R"(image "images\wood.tga": outside the content folder)",
          R"x(image "images\clouds002.tga (sequence)" at frame 2: outside the content folder)x"},
         {R"(line 2: image "images\sky.tga" (original "images/sky.tga"): loaded from outside the export, ORIGINAL/sky.tga)",
          R"(line 3: image "images\wood.tga" (original "images/wood.tga"): loaded from outside the export, ORIGINAL/wood.tga)",
          R"x(line 4: image "images\clouds002.tga (sequence)" at frame 2 (original "images/clouds002.tga (sequence)"): loaded from outside the export, ORIGINAL/clouds002.tga)x"}},
        {"the images folder a link to the original images",
         [&](const fs::path &content, const fs::path &out) {
             linkTo(content / "images", out / "images");
         },
         "out",
         {R"(image "images\sky.tga": outside the content folder)",
          R"(image "images\wood.tga": outside the content folder)",
          R"x(image "images\clouds001.tga (sequence)" at frame 1: outside the content folder)x",
          R"x(image "images\clouds002.tga (sequence)" at frame 2: outside the content folder)x"},
         {R"(line 2: image "images\sky.tga" (original "images/sky.tga"): loaded from outside the export, ORIGINAL/sky.tga)",
          R"(line 3: image "images\wood.tga" (original "images/wood.tga"): loaded from outside the export, ORIGINAL/wood.tga)",
          R"x(line 4: image "images\clouds001.tga (sequence)" at frame 1 (original "images/clouds001.tga (sequence)"): loaded from outside the export, ORIGINAL/clouds001.tga)x",
          R"x(line 4: image "images\clouds002.tga (sequence)" at frame 2 (original "images/clouds002.tga (sequence)"): loaded from outside the export, ORIGINAL/clouds002.tga)x"}},
        {"a link to a copy elsewhere in the export",
         [&](const fs::path &, const fs::path &out) {
             fs::create_directories(out / "kept");
             // Copied before linkTo runs, which deletes the file this copy is taken from.
             fs::copy_file(out / "images" / "wood.tga", out / "kept" / "wood.tga");
             linkTo(out / "kept" / "wood.tga", out / "images" / "wood.tga");
         },
         "out",
         {},
         {}},
        {"the export reached through a link to it",
         [&](const fs::path &, const fs::path &out) {
             linkTo(out, out.parent_path() / "shortcut");
         },
         "shortcut",
         {},
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // A folder for each case, because the links change the export and one leads from the
        // export's parent folder.
        TempFolder folder;
        for (const char *name : {"sky.tga", "wood.tga", "clouds001.tga", "clouds002.tga"}) {
            folder.write(std::string("content/images/") + name, name);
        }
        const std::string scene =
            folder.write("content/scenes/s.zrs", "FrameRange 1 2\r\n"
                                                 "BGImage images/sky.tga\r\n"
                                                 "TextureImage images/wood.tga\r\n"
                                                 "BGImage images/clouds.tga (sequence)\r\n");
        fs::create_directories(folder.native("install"));
        ASSERT_EQ(runZrhost({"export", scene, "--to", folder.native("out").string(), "--install",
                             folder.native("install").string(), "--temp", folder.native().string()})
                      .status,
                  zrhost::EXIT_SUCCEEDED);
        // Links are placed after the export, so the command itself wrote ordinary files and the
        // links are the one thing that differs.
        c.link(folder.native("content"), folder.native("out"));
        const std::string via = folder.native(c.via).string();
        const std::string exported = via + "/scenes/s.zrs";
        // One status for both runs: a case lists findings for both forms or for neither.
        const int status = c.plain.empty() ? zrhost::EXIT_SUCCEEDED : zrhost::EXIT_FAILED;

        const Outcome plain = runZrhost({"verify", exported, "--content", via});
        EXPECT_EQ(plain.status, status) << plain.out;
        EXPECT_EQ(findingsOf(plain.out), c.plain) << plain.out;

        const Outcome compared =
            runZrhost({"verify", exported, "--content", via, "--original", scene});
        EXPECT_EQ(compared.status, status) << compared.out;
        std::vector<std::string> original;
        // Findings name the real path, so the expected one is resolved too; a temporary folder
        // that is itself reached through a link would otherwise not match.
        const std::string images = fs::canonical(folder.native("content/images")).string();
        for (std::string line : c.original) {
            // The line is a copy because replace changes it. The search is case-sensitive and
            // passes over the word "original" earlier in the line; 8 is the length of the
            // placeholder. ORIGINAL/sky.tga becomes the real images folder followed by /sky.tga.
            original.push_back(line.replace(line.find("ORIGINAL"), 8, images));
        }
        EXPECT_EQ(findingsOf(compared.out), original) << compared.out;
    }
}

} // namespace
