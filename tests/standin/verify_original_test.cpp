/*
 * Checks that comparing an exported scene with its original finds every planted change and reports
 * it at the right place. Most tests build an original and an export in a temporary folder, change
 * one side, run the command in this process and compare its status and report text exactly. Two
 * fixtures supply the trees: one exports the sample scene through the command itself, the other
 * writes two sequences by hand. The remaining tests call the layers below directly: opening
 * regular files, comparing byte ranges and comparing object files chunk by chunk.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <sstream>
#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include "object_bytes.h"
#include "standin/cli/zrhost.h"
#include "standin/scene/regular_file.h"
#include "standin/verify/file_compare.h"
#include "standin/verify/object_compare.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace standin_test;
using namespace testsupport;
namespace fs = std::filesystem;

// The outcome of one run in this process, with both streams kept apart so that a test can require
// one of them to be empty.
struct CommandResult {
    int status = -1;
    std::string out;
    std::string err;

    // Compares whole lines, so a report line with anything added before or after it does not count
    // as found. A plain search in the text would accept it.
    bool hasLine(const std::string &line) const {
        std::istringstream lines(out);
        for (std::string each; std::getline(lines, each);) {
            if (each == line) {
                return true;
            }
        }
        return false;
    }
};

CommandResult runZrhost(const std::vector<std::string> &arguments) {
    std::ostringstream out;
    std::ostringstream err;
    // The run has to end before the strings are taken from the streams, hence the status in a
    // variable of its own.
    const int status = zrhost::run(arguments, {out, err});
    return {status, out.str(), err.str()};
}

void overwrite(const fs::path &file, const std::string &bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before a following run opens it. Binary mode keeps the scene's line ends as given.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Replaces the first occurrence of from (which must be there) with to in file.
void replaceIn(const fs::path &file, const std::string &from, const std::string &to) {
    std::string bytes = readFile(file.string());
    const auto at = bytes.find(from);
    // Without this a text that is not there would leave the export untouched, and the case would
    // fail later with a misleading report.
    ASSERT_NE(at, std::string::npos) << from;
    // The two texts may differ in length in a scene. In an object file they must be equally long,
    // because the replacement does not adjust the lengths stored in the chunks around them.
    bytes.replace(at, from.size(), to);
    overwrite(file, bytes);
}

// Flips one bit of the byte at offset.
void flipByte(const fs::path &file, std::size_t offset) {
    std::string bytes = readFile(file.string());
    ASSERT_LT(offset, bytes.size());
    // Exclusive or with 1 changes the byte whatever its value was, so the damage is never without
    // effect, and the file keeps its size.
    bytes[offset] = static_cast<char>(bytes[offset] ^ 1);
    overwrite(file, bytes);
}

// The offset of the first occurrence of text in file.
std::size_t offsetOf(const fs::path &file, const std::string &text) {
    return readFile(file.string()).find(text);
}

// The sample scene exported through zrhost into out/ with the project "demo".
class VerifyOriginalSample : public ::testing::Test {
protected:
    void SetUp() override { exportSample(); }

    // Exports afresh, so each case of a table starts from an untouched export.
    void exportSample() {
        // Clears what the previous case damaged, added or linked, so that nothing of it reaches
        // the next export.
        fs::remove_all(out);
        fs::create_directories(folder.native() / "install");
        const CommandResult exported = runZrhost(
            {"export", ZR_SAMPLE_SCENE, "--to", out.string(), "--project", "demo", "--install",
             folder.native("install").string(), "--temp", folder.native().string()});
        // A failing status is the expected one: the sample names an image that does not exist, and
        // the rest is exported all the same.
        ASSERT_EQ(exported.status, zrhost::EXIT_FAILED) << "the sample's missing image";
    }

    // Compares the export in its present state with the sample, so a test changes files first and
    // calls this afterwards.
    CommandResult verify() const {
        return runZrhost(
            {"verify", scene.string(), "--content", out.string(), "--original", ZR_SAMPLE_SCENE});
    }

    // Must stay the first member: the paths below are initialised from it in the order of
    // declaration.
    TempFolder folder;
    const fs::path out = folder.native() / "out";
    const fs::path images = out / "images/demo";
    const fs::path crate = out / "objects/demo/crate.zrob";
    const fs::path scene = out / "scenes/demo/sample.zrs";
};

// The missing image is no difference between the scenes, but the export does not resolve it:
// the comparison fails as plain verify does.
TEST_F(VerifyOriginalSample, TheExportLoadsTheOriginalsBytesAndItsMissingImageIsMissingInBoth) {
    const CommandResult run = verify();
    EXPECT_EQ(run.status, zrhost::EXIT_FAILED) << run.out;
    // Lines 5 to 8 load 8 images (five frames of the sequence), lines 2 and 3 the 2 objects,
    // whose surfaces add 3 more (sky and the sequence were compared at their earlier place).
    EXPECT_EQ(run.out, "line 8: image \"images\\demo\\missing.tga\" (original "
                       "\"Images/missing.tga\"): missing in both\n"
                       "Compared 13 pairs, 396 bytes: 0 differences, 0 files loaded from outside "
                       "the export, 1 missing in both\n");
    // What is missing is part of the report on stdout and not an error message, although the
    // status is a failure.
    EXPECT_EQ(run.err, "");
}

// Each tampering is named where it is (the line; the object and its surface; the frame), once,
// and leaves every other place of the scene as it was.
TEST_F(VerifyOriginalSample, NamesEachTamperingOnceWhereItIs) {
    // The damage is kept as a function because it can be done only after the loop has made a new
    // export for the row. The expected lines are complete report lines, and their number is also
    // the expected count of differences.
    struct Case {
        const char *label;
        std::function<void()> damage;
        std::vector<std::string> expectedLines;
    };
    const Case cases[] = {
        {"a Plugin line changed",
         [&] { replaceIn(scene, "Plugin PixelFilter 2 Alpha", "Plugin PixelFilter 2 Gamma"); },
         {R"(line 10: "Plugin PixelFilter 2 Gamma" (original "Plugin PixelFilter 2 Alpha"))"}},
        {"a NullObject dropped",
         [&] { replaceIn(scene, "NullObject Pivot\r\n", ""); },
         {R"(line 4 of the original "NullObject Pivot": not in the export)"}},
        {"a NullObject renamed",
         [&] { replaceIn(scene, "NullObject Pivot", "NullObject Pivod"); },
         {R"(line 4: "NullObject Pivod" (original "NullObject Pivot"))"}},
        {"an image keyword changed",
         [&] {
             replaceIn(scene, "TextureImage images\\demo\\intro", "BGImage images\\demo\\intro");
         },
         {R"x(line 7: "BGImage images\demo\intro.avi (clip)" (original "TextureImage Clips/intro.avi (clip)"))x"}},
        {"a clip's suffix dropped",
         [&] { replaceIn(scene, "intro.avi (clip)", "intro.avi"); },
         {R"x(line 7: "TextureImage images\demo\intro.avi" (original "TextureImage Clips/intro.avi (clip)"))x"}},
        {"a sequence's suffix changed to a clip's",
         [&] { replaceIn(scene, "clouds.tga (sequence)", "clouds.tga (clip)"); },
         {R"x(line 6: "TextureImage images\demo\clouds.tga (clip)" (original "TextureImage Images/clouds.tga (sequence)"))x"}},
        {"an object's header overwritten",
         [&] {
             // Only the first 12 bytes change and the chunks behind them stay. The four length
             // bytes 1, 2, 3, 4 are read with the highest first: 1 * 16777216 + 2 * 65536 + 3 *
             // 256 + 4 = 16909060.
             const std::string bytes = readFile(crate.string());
             overwrite(crate, "JUNK\x01\x02\x03\x04JUNK" + bytes.substr(12));
         },
         {R"(line 2: object "objects\demo\crate.zrob" (original "Objects/crate.zrob"): the header is "JUNK", 16909060, "JUNK", not "FORM", 180, "ZROB")"}},
        {"two frames of a sequence swapped",
         [&] {
             // Frame 2 is kept in memory before frame 4 is copied over it, otherwise both files
             // would end with the same bytes and only one difference would be found.
             const std::string second = readFile((images / "clouds002.tga").string());
             fs::copy_file(images / "clouds004.tga", images / "clouds002.tga",
                           fs::copy_options::overwrite_existing);
             overwrite(images / "clouds004.tga", second);
         },
         {R"x(line 3: object "objects\demo\lamp.zrob", surface "Shade" TALP "images\demo\clouds002.tga (sequence)" at frame 2 (original "Images/clouds002.tga (sequence)"): differs at byte 20)x",
          R"x(line 3: object "objects\demo\lamp.zrob", surface "Shade" TALP "images\demo\clouds004.tga (sequence)" at frame 4 (original "Images/clouds004.tga (sequence)"): differs at byte 20)x"}},
        {"a byte changed in an image loaded at two places",
         [&] { flipByte(images / "sky.tga", 20); },
         {R"(line 2: object "objects\demo\crate.zrob", surface "Planks" RIMG "images\demo\sky.tga" (original "Images/sky.tga"): differs at byte 20)"}},
        {"a reference re-pointed at another exported file",
         [&] {
             replaceIn(scene, "BGImage images\\demo\\sky.tga", "BGImage images\\demo\\metal.tga");
         },
         {R"(line 5: image "images\demo\metal.tga" (original "Images/sky.tga"): differs at byte 18)"}},
        {"a frame of the sequence differs",
         [&] { flipByte(images / "clouds003.tga", 29); },
         {R"x(line 3: object "objects\demo\lamp.zrob", surface "Shade" TALP "images\demo\clouds003.tga (sequence)" at frame 3 (original "Images/clouds003.tga (sequence)"): differs at byte 29)x"}},
        {"an exported image is longer",
         [&] { overwrite(images / "metal.tga", readFile((images / "metal.tga").string()) + "!"); },
         {R"(line 2: object "objects\demo\crate.zrob", surface "Bands" TIMG "images\demo\metal.tga" (original "Images/metal.tga"): 31 bytes, the original 30)"}},
        {"an exported image is cut short",
         [&] {
             overwrite(images / "metal.tga",
                       readFile((images / "metal.tga").string()).substr(0, 10));
         },
         {R"(line 2: object "objects\demo\crate.zrob", surface "Bands" TIMG "images\demo\metal.tga" (original "Images/metal.tga"): 10 bytes, the original 30)"}},
        {"an exported image is missing",
         [&] { fs::remove(images / "intro.avi"); },
         {R"x(line 7: image "images\demo\intro.avi (clip)" (original "Clips/intro.avi (clip)"): missing in the export)x"}},
        {"an object's point chunk differs",
         [&] { flipByte(crate, 12 + 8 + 5); },
         {R"(line 2: object "objects\demo\crate.zrob" (original "Objects/crate.zrob"): chunk 1 ("PNTS") differs at byte 5)"}},
        {"a surface's colour sub-chunk differs",
         [&] { flipByte(crate, offsetOf(crate, "COLR") + 6); },
         {R"(line 2: object "objects\demo\crate.zrob" (original "Objects/crate.zrob"): chunk 2 ("SURF"), surface "Planks", sub-chunk 1 ("COLR") differs at byte 0)"}},
        {"a relocated surface reference names a file with other bytes",
         [&] {
             // The new name is as long as the old one, which keeps the lengths in the object true.
             // The file exists and can be loaded, so the only thing wrong with it is its bytes.
             fs::copy_file(images / "metal.tga", images / "wooX.tga");
             replaceIn(crate, "demo\\wood.tga", "demo\\wooX.tga");
         },
         {R"(line 2: object "objects\demo\crate.zrob", surface "Planks" TIMG "images\demo\wooX.tga" (original "Images/wood.tga"): differs at byte 18)"}},
        {"the export's frame range differs",
         [&] { replaceIn(scene, "FrameRange 1 5 1", "FrameRange 1 4 1"); },
         {R"(line 1: "FrameRange 1 4 1" (original "FrameRange 1 5 1"))"}},
        {"the export loads an object more",
         [&] {
             overwrite(scene,
                       readFile(scene.string()) + "LoadObject objects\\demo\\crate.zrob\r\n");
         },
         {R"(line 12: "LoadObject objects\demo\crate.zrob": not in the original)"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Comes before the damage in every round, since the damage of one row would otherwise be
        // reported again in the next.
        exportSample();
        c.damage();
        const CommandResult run = verify();
        EXPECT_EQ(run.status, zrhost::EXIT_FAILED);
        for (const std::string &line : c.expectedLines) {
            EXPECT_TRUE(run.hasLine(line)) << line << "\nin\n" << run.out;
        }
        const std::string count = std::to_string(c.expectedLines.size());
        // The count rules out differences beyond the expected lines. The colon and blank before it
        // keep a 1 from matching the end of 11, and the word after it follows the singular or
        // plural.
        EXPECT_NE(run.out.find(": " + count +
                               (c.expectedLines.size() == 1 ? " difference, " : " differences, ")),
                  std::string::npos)
            << run.out;
    }
}

TEST_F(VerifyOriginalSample, ARelocatedReferenceMayNameAnyFileWithTheOriginalsBytes) {
    // A copy under another name of equal length: the comparison follows the reference to its bytes
    // and does not mind that the name is not the one the export chose. The totals equal those of
    // the untouched export, so the pair was compared and not skipped.
    fs::copy_file(images / "wood.tga", images / "wooY.tga");
    replaceIn(crate, "demo\\wood.tga", "demo\\wooY.tga");
    const CommandResult run = verify();
    EXPECT_TRUE(run.hasLine("Compared 13 pairs, 396 bytes: 0 differences, 0 files loaded from "
                            "outside the export, 1 missing in both"))
        << run.out;
}

TEST_F(VerifyOriginalSample, ReportsFilesReachedThroughALinkThatLeadsOutOfTheExport) {
    struct Case {
        const char *label;
        // Runs after the export is made, and its result is the path the report must name.
        std::function<fs::path()> link; // makes the link, returns the real file it reaches
    };
    // Lies beside the export folder and not in it, so a link that leads there leaves the export.
    const fs::path elsewhere = folder.native() / "elsewhere";
    const Case cases[] = {
        {"a file link",
         [&] {
             // The folder has to exist before a file can be moved into it. The row for the folder
             // link needs the opposite, as there the images folder itself takes this name.
             fs::create_directories(elsewhere);
             fs::rename(images / "metal.tga", elsewhere / "metal.tga");
             fs::create_symlink(elsewhere / "metal.tga", images / "metal.tga");
             return elsewhere / "metal.tga";
         }},
        {"a folder link",
         [&] {
             // Moves all the images at once and leaves a link in their place, so each path below
             // it still works but ends outside the export.
             fs::rename(images, elsewhere);
             fs::create_directory_symlink(elsewhere, images);
             return elsewhere / "metal.tga";
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Removing the old export deletes its links but not what they lead to, so this folder is
        // cleared separately. The rename of the images folder would fail on a folder that still
        // holds files.
        fs::remove_all(elsewhere);
        exportSample();
        // The report names the file with every link resolved, so the expected path is resolved
        // too, in case the temporary folder is itself reached through a link.
        const fs::path real = fs::canonical(c.link());
        const CommandResult run = verify();
        EXPECT_EQ(run.status, zrhost::EXIT_FAILED);
        EXPECT_TRUE(run.hasLine(
            R"(line 2: object "objects\demo\crate.zrob", surface "Bands" TIMG "images\demo\metal.tga" (original "Images/metal.tga"): loaded from outside the export, )" +
            real.string()))
            << run.out;
        // The bytes are the same, so this is no difference. The run fails because a file from
        // outside the export was loaded, which is counted separately.
        EXPECT_NE(run.out.find(": 0 differences, "), std::string::npos) << "same bytes";
    }
}

// Two sequences of one file name from two folders, and exports of them built by hand.
class VerifyOriginalSequences : public ::testing::Test {
protected:
    // Each file holds its sequence's letter and its frame, such as "B002". Two frames of different
    // sequences therefore differ at byte 0, and each file is 4 bytes long. In the export the first
    // sequence keeps its name and the second has the prefix "1_".
    VerifyOriginalSequences() {
        for (const char *frame : {"001", "002", "003"}) {
            folder.write(std::string("original/A/clouds") + frame + ".tga",
                         std::string("A") + frame);
            folder.write(std::string("original/B/clouds") + frame + ".tga",
                         std::string("B") + frame);
            folder.write(std::string("out/images/clouds") + frame + ".tga",
                         std::string("A") + frame);
            folder.write(std::string("out/images/1_clouds") + frame + ".tga",
                         std::string("B") + frame);
        }
        folder.write("original/scenes/clouds.zrs", "FrameRange 1 3\r\n"
                                                   "BGImage A/clouds.tga (sequence)\r\n"
                                                   "TextureImage B/clouds.tga (sequence)\r\n");
    }

    // Writes the exported scene anew and compares it. The line for the first sequence is always
    // right, so any difference comes from the reference passed in.
    CommandResult verifyExport(const std::string &secondReference) const {
        const std::string scene =
            folder.write("out/scenes/clouds.zrs", "FrameRange 1 3\r\n"
                                                  "BGImage images\\clouds.tga (sequence)\r\n"
                                                  "TextureImage " +
                                                      secondReference + "\r\n");
        return runZrhost({"verify", scene, "--content", folder.native("out").string(), "--original",
                          folder.native("original/scenes/clouds.zrs").string()});
    }

    TempFolder folder;
};

// The second line loads the first sequence's frames in place of its own: each of its frames is
// named at that line.
TEST_F(VerifyOriginalSequences, TwoSequencesMixedIntoOneFrameSetFailAtTheLineLeftOut) {
    // The expected lines are built from the reference as the scene spells it, so the second row
    // also checks that the report repeats "images/./" and does not tidy it.
    struct Case {
        const char *label;
        const char *secondReference;
        const char *firstFrame; // the second line's reference at frame 1
    };
    const Case cases[] = {
        {"the same text twice", "images\\clouds.tga (sequence)",
         "images\\clouds001.tga (sequence)"},
        {"another spelling of the same frames", "images/./clouds.tga (sequence)",
         "images/./clouds001.tga (sequence)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const CommandResult run = verifyExport(c.secondReference);
        EXPECT_EQ(run.status, zrhost::EXIT_FAILED);
        for (const char *frame : {"1", "2", "3"}) {
            std::string reference = c.firstFrame;
            // Turns the reference for frame 1 into the one for the current frame: with frame "2",
            // "clouds001.tga" becomes "clouds002.tga".
            reference.replace(reference.find("001"), 3, std::string("00") + frame);
            EXPECT_TRUE(run.hasLine("line 3: image \"" + reference + "\" at frame " + frame +
                                    " (original \"B/clouds00" + frame +
                                    ".tga (sequence)\"): differs at byte 0"))
                << run.out;
        }
        EXPECT_NE(run.out.find(": 3 differences, "), std::string::npos) << run.out;
    }
}

TEST_F(VerifyOriginalSequences, SequencesKeptApartPassAndSwappedOnesFailAtEveryFrame) {
    // Two sequences of three frames make 6 pairs, and at 4 bytes each that is 24 bytes.
    const CommandResult apart = verifyExport("images\\1_clouds.tga (sequence)");
    EXPECT_EQ(apart.status, zrhost::EXIT_SUCCEEDED) << apart.out;
    EXPECT_EQ(apart.out, "Compared 6 pairs, 24 bytes: 0 differences, 0 files loaded from outside "
                         "the export, 0 missing in both\n");

    // Frame 2 of the second sequence receives the bytes of the first one. The names in the scene
    // are still right, so only reading the frame's content can reveal it.
    folder.write("out/images/1_clouds002.tga", "A002");
    const CommandResult mixed = verifyExport("images\\1_clouds.tga (sequence)");
    EXPECT_EQ(mixed.status, zrhost::EXIT_FAILED);
    EXPECT_TRUE(mixed.hasLine(
        R"x(line 3: image "images\1_clouds002.tga (sequence)" at frame 2 (original "B/clouds002.tga (sequence)"): differs at byte 0)x"))
        << mixed.out;
}

TEST(VerifyOriginal, MissingOnOneSideIsADifferenceAndOnBothIsNot) {
    TempFolder folder;
    // The original has here and only_original, the export has here and only_export, and gone is in
    // neither, so the four scene lines cover every combination of present and absent.
    folder.write("original/images/here.tga", "here");
    folder.write("out/images/here.tga", "here");
    folder.write("original/images/only_original.tga", "o");
    folder.write("out/images/only_export.tga", "e");
    const auto original =
        folder.write("original/scenes/s.zrs", "BGImage images/here.tga\r\n"
                                              "BGImage images/gone.tga\r\n"
                                              "BGImage images/only_original.tga\r\n"
                                              "BGImage images/only_export.tga\r\n");
    const auto exported = folder.write("out/scenes/s.zrs", "BGImage images/here.tga\r\n"
                                                           "BGImage images/gone.tga\r\n"
                                                           "BGImage images/only_original.tga\r\n"
                                                           "BGImage images/only_export.tga\r\n");
    // No content folder is given: the references are found from the folder above each scene's own.
    const CommandResult run = runZrhost({"verify", exported, "--original", original});
    EXPECT_EQ(run.status, zrhost::EXIT_FAILED);
    // Only here.tga is read on both sides, which gives the 4 bytes. All four lines count as pairs,
    // the two missing on one side are the 2 differences, and the one missing on both sides is
    // counted apart.
    EXPECT_EQ(run.out,
              "line 2: image \"images/gone.tga\" (original \"images/gone.tga\"): missing in "
              "both\n"
              "line 3: image \"images/only_original.tga\" (original "
              "\"images/only_original.tga\"): missing in the export\n"
              "line 4: image \"images/only_export.tga\" (original \"images/only_export.tga\"): "
              "missing in the original\n"
              "Compared 4 pairs, 4 bytes: 2 differences, 0 files loaded from outside the "
              "export, 1 missing in both\n");
}

// What neither side has is no difference between the scenes, yet the export does not resolve
// it: --original fails it as plain verify does, and still says it is missing in both.
TEST(VerifyOriginal, AReferenceMissingInBothFailsAsPlainVerifyDoes) {
    // The same text serves as original and export, so no line can differ and the outcome depends
    // only on which files are there. With a frame range of 1 to 1 the sequence stands for the
    // single file s001.tga.
    const std::string lines = "FrameRange 1 1\r\n"
                              "LoadObject objects/a.zrob\r\n"
                              "BGImage images/a.tga\r\n"
                              "BGImage images/b.tga\r\n"
                              "TextureImage images/c.avi (clip)\r\n"
                              "BGImage images/s.tga (sequence)\r\n";
    // In the order in which the scene loads them, and the order matters: a row creates the files
    // from the front, so with 4 present only the frame s001.tga is missing.
    const std::vector<std::string> files{"objects/a.zrob", "images/a.tga", "images/b.tga",
                                         "images/c.avi", "images/s001.tga"};
    struct Case {
        const char *label;
        std::size_t present; // the first files of the list, in both folders
        int status;
        std::string summary;
    };
    // The bytes of an object are those inside its chunks: the 4 of "abcd" and one for each of
    // three images make 7, and with the frame 8. The first row has no files besides the scenes,
    // and all 5 pairs are missing in both.
    const Case cases[] = {
        {"an export that holds only its scene", 0, zrhost::EXIT_FAILED,
         "Compared 5 pairs, 0 bytes: 0 differences, 0 files loaded from outside the export, "
         "5 missing in both"},
        {"one missing in both beside equal files", 4, zrhost::EXIT_FAILED,
         "Compared 5 pairs, 7 bytes: 0 differences, 0 files loaded from outside the export, "
         "1 missing in both"},
        {"every file in both", 5, zrhost::EXIT_SUCCEEDED,
         "Compared 5 pairs, 8 bytes: 0 differences, 0 files loaded from outside the export, "
         "0 missing in both"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        for (std::size_t index = 0; index < c.present; ++index) {
            // The first entry is the object and has to be well formed to be compared by its
            // chunks. The images are only compared as bytes, so one letter will do.
            const std::string bytes = index == 0 ? objectFile(chunk("PNTS", "abcd")) : "x";
            folder.write("original/" + files[index], bytes);
            folder.write("out/" + files[index], bytes);
        }
        const auto original = folder.write("original/scenes/s.zrs", lines);
        const auto exported = folder.write("out/scenes/s.zrs", lines);
        const std::string out = folder.native("out").string();
        const CommandResult compared =
            runZrhost({"verify", exported, "--content", out, "--original", original});
        EXPECT_EQ(compared.status, c.status) << compared.out;
        EXPECT_TRUE(compared.hasLine(c.summary)) << compared.out;
        // images/a.tga is the second file of the list, so it is missing only in the row that
        // creates none. The rows with 4 and 5 files must not mention it.
        EXPECT_EQ(compared.hasLine(R"(line 3: image "images/a.tga" (original "images/a.tga"): )"
                                   "missing in both"),
                  c.present == 0)
            << compared.out;
        // Plain verify must reach the same verdict without the original.
        EXPECT_EQ(runZrhost({"verify", exported, "--content", out}).status, c.status);
        const CommandResult json =
            runZrhost({"verify", exported, "--content", out, "--original", original, "--json"});
        EXPECT_EQ(json.status, c.status);
        // The verdict inside the JSON has to agree with the exit status, so that a caller may rely
        // on either.
        EXPECT_EQ(nlohmann::json::parse(json.out)["counts"]["passed"],
                  c.status == zrhost::EXIT_SUCCEEDED)
            << json.out;
    }
}

// The rewrite drops a line's leading blanks; the host reads the keyword after them as the
// rewrite does, so both lines load the same file.
TEST(VerifyOriginal, ALineWithLeadingBlanksLoadsAsItsRewrite) {
    TempFolder folder;
    folder.write("original/images/here.tga", "here");
    folder.write("out/images/here.tga", "here");
    // Only this side has the blank before the keyword. If the line were not read as an image line
    // here, the export would appear to load an image the original does not.
    const auto original = folder.write("original/scenes/s.zrs", "NullObject Pivot\r\n"
                                                                " BGImage images/here.tga\r\n");
    const auto exported = folder.write("out/scenes/s.zrs", "NullObject Pivot\r\n"
                                                           "BGImage images/here.tga\r\n");
    const CommandResult run = runZrhost({"verify", exported, "--original", original});
    EXPECT_EQ(run.status, zrhost::EXIT_SUCCEEDED);
    // One pair, because the NullObject line loads no file.
    EXPECT_EQ(run.out, "Compared 1 pair, 4 bytes: 0 differences, 0 files loaded from outside the "
                       "export, 0 missing in both\n");
}

// A scene whose image lines begin with blanks, exported: the host lists the images, so the
// export copies them and relocates the lines, and both forms of verify pass the export.
TEST(VerifyOriginal, AnExportOfKeywordLinesWithLeadingBlanksPasses) {
    TempFolder folder;
    folder.write("content/Images/sky.tga", "sky");
    folder.write("content/Images/fog.tga", "fog");
    const auto original = folder.write("content/scenes/s.zrs", "NullObject Pivot\r\n"
                                                               "   BGImage Images/sky.tga\r\n"
                                                               "  TextureImage Images/fog.tga\r\n");
    fs::create_directories(folder.native("install"));
    const std::string out = folder.native("out").string();
    const CommandResult exported =
        runZrhost({"export", original, "--to", out, "--install", folder.native("install").string(),
                   "--temp", folder.native().string(), "--quiet"});
    EXPECT_EQ(exported.status, zrhost::EXIT_SUCCEEDED) << exported.err;
    // The leading blanks are gone, the folder and separator are those of the export, and the line
    // ends are kept.
    EXPECT_EQ(readFile(folder.native("out/scenes/s.zrs")),
              "NullObject Pivot\r\nBGImage images\\sky.tga\r\nTextureImage images\\fog.tga\r\n");
    const std::string scene = folder.native("out/scenes/s.zrs").string();
    const CommandResult plain = runZrhost({"verify", scene});
    EXPECT_EQ(plain.status, zrhost::EXIT_SUCCEEDED) << plain.out;
    const CommandResult compared = runZrhost({"verify", scene, "--original", original});
    EXPECT_EQ(compared.status, zrhost::EXIT_SUCCEEDED) << compared.out;
    // Both images reach the comparison, 3 bytes each, so a pass cannot come from lines that were
    // overlooked.
    EXPECT_EQ(compared.out, "Compared 2 pairs, 6 bytes: 0 differences, 0 files loaded from "
                            "outside the export, 0 missing in both\n");
}

// A sequence of four-digit frames is exported as the files are named, the logs naming them so,
// and verify finds every frame in the export, as plain verify and against the original.
TEST(VerifyOriginal, ASequenceOfFourDigitFramesIsExportedAndVerified) {
    TempFolder folder;
    // The range crosses from 999 to 1000, where a number grows from three digits to four, and the
    // earlier names carry a leading zero. Each file holds its own frame number, so a frame copied
    // under the wrong name shows up in its content.
    for (const char *frame : {"0998", "0999", "1000", "1001"}) {
        folder.write(std::string("content/Images/bg") + frame + ".tga", frame);
    }
    const auto original =
        folder.write("content/scenes/s.zrs", "FrameRange 998 1001\r\n"
                                             "BGImage Images/bg.tga (sequence)\r\n");
    fs::create_directories(folder.native("install"));
    const CommandResult exported = runZrhost(
        {"export", original, "--to", folder.native("out").string(), "--install",
         folder.native("install").string(), "--temp", folder.native().string(), "--quiet"});
    EXPECT_EQ(exported.status, zrhost::EXIT_SUCCEEDED) << exported.err;
    // Even with --quiet a missing frame would be named here, so the empty text confirms that each
    // frame was found under its four digits.
    EXPECT_EQ(exported.err, "");
    for (const char *frame : {"0998", "0999", "1000", "1001"}) {
        const std::string name = std::string("bg") + frame + ".tga";
        EXPECT_EQ(readFile(folder.native("out/images/" + name)), frame);
        // The log writes paths with backslashes, and the one before the name ensures that the
        // whole file name is matched.
        EXPECT_NE(readFile(folder.native("out/logs/mod_hist.log")).find("\\images\\" + name),
                  std::string::npos)
            << name;
    }
    const std::string scene = folder.native("out/scenes/s.zrs").string();
    const CommandResult plain = runZrhost({"verify", scene});
    EXPECT_EQ(plain.status, zrhost::EXIT_SUCCEEDED) << plain.out;
    const CommandResult compared = runZrhost({"verify", scene, "--original", original});
    EXPECT_EQ(compared.status, zrhost::EXIT_SUCCEEDED) << compared.out;
    // One pair for each frame and 4 bytes in each file, 16 in all.
    EXPECT_EQ(compared.out, "Compared 4 pairs, 16 bytes: 0 differences, 0 files loaded from "
                            "outside the export, 0 missing in both\n");
}

// Files are compared block by block: one byte changed anywhere in a file of several blocks,
// an image or an object's chunk, is a difference at that byte.
TEST(VerifyOriginal, OneByteChangedInAnyBlockOfAFileIsADifference) {
    // Three full blocks and a short one, so that the comparison must also handle a last read that
    // does not fill its block.
    const std::size_t size = 3 * standin::FILE_BLOCK_SIZE + 100;
    std::string bytes(size, '\0');
    for (std::size_t at = 0; at < size; ++at) {
        // The pattern repeats after 251 bytes, an odd number, so blocks whose size is a power of
        // two start at different points in it. Comparing the wrong blocks with each other would
        // then be noticed, which a file of equal bytes would hide.
        bytes[at] = static_cast<char>(at * 7 % 251);
    }
    struct Case {
        const char *label;
        std::size_t at;
    };
    // Chosen around the borders between blocks, where an offset counted within a block and not
    // from the start of the file would give a wrong number, and at both ends of the file.
    const Case cases[] = {
        {"the first byte", 0},
        {"the last byte of the first block", standin::FILE_BLOCK_SIZE - 1},
        {"the first byte of the second block", standin::FILE_BLOCK_SIZE},
        {"past the first 64 KiB", standin::FILE_BLOCK_SIZE + 100},
        {"in the third block", 2 * standin::FILE_BLOCK_SIZE + 12345},
        {"the last byte", size - 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        std::string changed = bytes;
        // Changes one bit, so the byte surely differs while the size stays the same and cannot
        // give the change away.
        changed[c.at] = static_cast<char>(changed[c.at] ^ 0x20);
        folder.write("original/images/big.tga", bytes);
        folder.write("out/images/big.tga", changed);
        // The same bytes as the image, wrapped in one chunk. Its difference is counted from the
        // start of the chunk's data, so the expected offset equals that of the image.
        folder.write("original/objects/big.zrob", objectFile(chunk("PNTS", bytes)));
        folder.write("out/objects/big.zrob", objectFile(chunk("PNTS", changed)));
        const std::string lines = "BGImage images/big.tga\r\nLoadObject objects/big.zrob\r\n";
        const auto original = folder.write("original/scenes/s.zrs", lines);
        const auto exported = folder.write("out/scenes/s.zrs", lines);
        const CommandResult run = runZrhost({"verify", exported, "--original", original});
        EXPECT_EQ(run.status, zrhost::EXIT_FAILED);
        const std::string at = std::to_string(c.at);
        // The count of bytes stops at the difference: each of the two files contributes the bytes
        // that were equal before it. A change at byte 0 therefore gives 0 bytes, and one at the
        // first byte of the second block gives two blocks.
        EXPECT_EQ(run.out, "line 1: image \"images/big.tga\" (original \"images/big.tga\"): "
                           "differs at byte " +
                               at +
                               "\nline 2: object \"objects/big.zrob\" (original "
                               "\"objects/big.zrob\"): chunk 1 (\"PNTS\") differs at byte " +
                               at + "\nCompared 2 pairs, " + std::to_string(2 * c.at) +
                               " bytes: 2 differences, 0 files loaded from outside the export, "
                               "0 missing in both\n");
    }
}

TEST(RegularFile, ComparesRangesAtTheirOwnOffsetsAcrossBlocks) {
    const std::uint64_t block = standin::FILE_BLOCK_SIZE;
    std::string bytes(3 * block, '\0');
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // The pattern repeats after 253 bytes, so a range read from a wrong offset generally meets
        // other bytes than the expected ones.
        bytes[at] = static_cast<char>(at % 253);
    }
    struct Case {
        const char *label;
        std::uint64_t offsetA, offsetB, length;
        // Counted from the start of the file, unlike the expected difference, which is counted
        // from the start of the range.
        std::optional<std::size_t> changedInB; // offset in b of the byte changed
        std::uint64_t bytesCompared;
        std::optional<std::uint64_t> difference;
        // Tells a range that could not be read to its end from one that was equal throughout,
        // since neither has a difference.
        bool readFailed;
    };
    // With both ranges starting at 10, the changed byte at 10 + block + 1 is expected as
    // difference block + 1. A change at byte block lies just after a range of block bytes from 0
    // and is not seen. The range from block with length 2 * block + 1 asks for one byte more than
    // the file holds: 2 * block bytes are compared and then the read fails. A range of length 0 is
    // equal without reading.
    const Case cases[] = {
        {"equal over every block", 0, 0, 3 * block, std::nullopt, 3 * block, std::nullopt, false},
        {"a change past the first block", 0, 0, 3 * block, block + 5, block + 5, block + 5, false},
        {"a change in the last block", 0, 0, 3 * block, 3 * block - 1, 3 * block - 1, 3 * block - 1,
         false},
        {"a change beyond the range", 0, 0, block, block, block, std::nullopt, false},
        {"ranges at other offsets", 10, 10, 2 * block, 10 + block + 1, block + 1, block + 1, false},
        {"a range past the end", block, block, 2 * block + 1, std::nullopt, 2 * block, std::nullopt,
         true},
        {"nothing", 5, 7, 0, std::nullopt, 0, std::nullopt, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        std::string other = bytes;
        if (c.changedInB) {
            other[*c.changedInB] = static_cast<char>(other[*c.changedInB] ^ 1);
        }
        const auto a = standin::RegularFile::open(folder.write("a", bytes));
        const auto b = standin::RegularFile::open(folder.write("b", other));
        // Both files must have opened before they are dereferenced below.
        ASSERT_TRUE(a && b);
        const auto compared = standin::compareRanges(*a, c.offsetA, *b, c.offsetB, c.length);
        EXPECT_EQ(compared.bytesCompared, c.bytesCompared);
        EXPECT_EQ(compared.difference, c.difference);
        EXPECT_EQ(compared.readFailed, c.readFailed);
    }
}

TEST(VerifyOriginal, OriginalContentWithoutOriginalIsAUsageError) {
    const CommandResult run = runZrhost({"verify", "a.zrs", "--original-content", "/tmp"});
    EXPECT_EQ(run.status, zrhost::EXIT_USAGE);
    // The usage message is all that is printed, with no word about a.zrs, which the test never
    // creates: the options are judged first.
    EXPECT_EQ(run.err, "zrhost verify: --original-content needs --original\n"
                       "Run \"zrhost verify --help\" for usage.\n");
}

// Object files compared directly, malformed ones among them: nothing is read outside a file,
// and what the host would not read (a chunk or sub-chunk that does not fit) is not compared,
// unless the original is no well-formed object, which the export copies byte for byte.
TEST(CompareObjectFiles, ComparesChunksAsTheHostReadsThem) {
    // With its 8-byte header this chunk takes 20 bytes. The "ZROB" that the length also covers
    // adds 4, which gives the 24 in the expected headers, and the whole file has 32 bytes.
    const std::string points = chunk("PNTS", std::string(12, '\1'));
    // The length is passed because the data ends in a zero byte, at which a plain literal would
    // stop.
    const std::string colour = subChunk("COLR", std::string("\x80\x40\x20\0", 4));
    struct Case {
        const char *label;
        std::string exported;
        std::string original;
        // Holds only the first difference as one text, without the object's name, which the
        // command adds. No value means that nothing differs.
        std::optional<std::string> difference;
        std::vector<std::string> references; // exported, original, exported, original, ...
    };
    // Lengths are stored with the highest byte first, so 24 against 0 differs at byte 7 and 24
    // against 0xFFFFFFFF already at byte 4. In the overwritten header the length is the letters
    // "NKJU", 1313557077 as a number, and unprintable bytes appear as "?". "images\a.tga" and its
    // zero take 13 bytes and need a pad, "C:/maps/a.tga" and its zero take 14 and need none, so
    // the "XY" after them is compared from behind each side's own pad.
    const Case cases[] = {
        {"equal chunks", objectFile(points), objectFile(points), std::nullopt, {}},
        {"relocated references pair up",
         objectFile(points + surface("S", colour + imageSubChunk("TIMG", "images\\a.tga") +
                                              imageSubChunk("TALP", ""))),
         objectFile(points + surface("S", colour + imageSubChunk("TIMG", "C:/maps/a.tga") +
                                              imageSubChunk("TALP", ""))),
         std::nullopt,
         {"images\\a.tga", "C:/maps/a.tga", "", ""}},
        {"a header of another type",
         std::string("FORM\0\0\0\0XXXX", 12) + points,
         objectFile(points),
         R"(the header is "FORM", 0, "XXXX", not "FORM", 24, "ZROB")",
         {}},
        {"a header overwritten",
         "\x01\x02JUNKJUNK\xFF\x7F" + points,
         objectFile(points),
         R"(the header is "??JU", 1313557077, "NK??", not "FORM", 24, "ZROB")",
         {}},
        {"a FORM length one past the file",
         "FORM" + bigEndian(25, 4) + "ZROB" + points,
         objectFile(points),
         R"(the header is "FORM", 25, "ZROB", not "FORM", 24, "ZROB")",
         {}},
        {"a FORM length short of the file",
         "FORM" + bigEndian(4, 4) + "ZROB" + points,
         objectFile(points),
         R"(the header is "FORM", 4, "ZROB", not "FORM", 24, "ZROB")",
         {}},
        {"an original that is no object, given the export's header",
         objectFile(points),
         std::string("JUNK\0\0\0\0XXXX", 12) + points,
         "not a well-formed object, compared byte for byte: differs at byte 0",
         {}},
        {"an empty original, given a header",
         objectFile(""),
         "",
         "not a well-formed object, compared byte for byte: 12 bytes, the original 0",
         {}},
        {"a 5-byte original, given a header",
         objectFile(""),
         std::string("FORM\0", 5),
         "not a well-formed object, compared byte for byte: 12 bytes, the original 5",
         {}},
        {"an original of FORM length 0, given its length",
         objectFile(points),
         "FORM" + bigEndian(0, 4) + "ZROB" + points,
         "not a well-formed object, compared byte for byte: differs at byte 7",
         {}},
        {"an original of FORM length 0xFFFFFFFF, given its length",
         objectFile(points),
         "FORM" + bigEndian(0xFFFFFFFF, 4) + "ZROB" + points,
         "not a well-formed object, compared byte for byte: differs at byte 4",
         {}},
        {"an original that is no object, copied: its references pair up",
         "RIFF" + bigEndian(24, 4) + "ZROB" + surface("S", imageSubChunk("TIMG", "a.tga")),
         "RIFF" + bigEndian(24, 4) + "ZROB" + surface("S", imageSubChunk("TIMG", "a.tga")),
         std::nullopt,
         {"a.tga", "a.tga"}},
        {"an original that is no object, one byte past the FORM length changed",
         "FORM" + bigEndian(4, 4) + "ZROB" + points,
         "FORM" + bigEndian(4, 4) + "ZROB" + chunk("PNTS", std::string(11, '\1') + "\2"),
         "not a well-formed object, compared byte for byte: differs at byte 31",
         {}},
        {"the bytes after a reference dropped",
         objectFile(surface("S", imageSubChunk("TIMG", "images\\a.tga"))),
         objectFile(surface("S", subChunk("TIMG", std::string("C:/maps/a.tga\0XY", 16)))),
         R"(chunk 1 ("SURF"), surface "S", sub-chunk 1 ("TIMG") holds 0 bytes after its reference, the original 2)",
         {}},
        {"the bytes after a reference kept, each behind its own pad",
         objectFile(surface("S", subChunk("TIMG", std::string("images\\a.tga\0\0XY", 16)))),
         objectFile(surface("S", subChunk("TIMG", std::string("C:/maps/a.tga\0XY", 16)))),
         std::nullopt,
         {"images\\a.tga", "C:/maps/a.tga"}},
        {"the bytes after a reference changed",
         objectFile(surface("S", subChunk("TIMG", std::string("images\\a.tga\0\0XZ", 16)))),
         objectFile(surface("S", subChunk("TIMG", std::string("C:/maps/a.tga\0XY", 16)))),
         R"(chunk 1 ("SURF"), surface "S", sub-chunk 1 ("TIMG") differs after its reference at byte 1)",
         {}},
        {"an extra chunk",
         objectFile(points + points),
         objectFile(points),
         R"(chunk 2 ("PNTS") is not in the original)",
         {}},
        {"a missing chunk",
         objectFile(points),
         objectFile(points + chunk("BBOX", "12")),
         R"(chunk 2 ("BBOX") of the original is missing)",
         {}},
        {"another chunk ID",
         objectFile(chunk("PNTX", "12")),
         objectFile(chunk("PNTS", "12")),
         R"(chunk 1 is "PNTX", the original's "PNTS")",
         {}},
        {"another size",
         objectFile(chunk("PNTS", "123")),
         objectFile(chunk("PNTS", "12")),
         R"(chunk 1 ("PNTS") holds 3 bytes, the original 2)",
         {}},
        {"a smaller size",
         objectFile(chunk("PNTS", "12")),
         objectFile(chunk("PNTS", "123")),
         R"(chunk 1 ("PNTS") holds 2 bytes, the original 3)",
         {}},
        {"an image sub-chunk where the original has another",
         objectFile(surface("S", imageSubChunk("TIMG", "a.tga"))),
         objectFile(surface("S", imageSubChunk("RIMG", "a.tga"))),
         R"(chunk 1 ("SURF"), surface "S", sub-chunk 1 is "TIMG", the original's "RIMG")",
         {}},
        {"a chunk larger than the file is not read on either side",
         objectFile(points + "PNTS" + bigEndian(0xFFFFFFFF, 4) + "xy"),
         objectFile(points + "PNTS" + bigEndian(0xFFFFFFF0, 4)),
         std::nullopt,
         {}},
        {"a sub-chunk larger than its surface is not read",
         objectFile(surface("S", colour + "TIMG" + bigEndian(0xFFFF, 2))),
         objectFile(surface("S", colour + "TIMG" + bigEndian(0x7FFF, 2) + "ab")),
         std::nullopt,
         {}},
        {"a surface name without a zero fills the chunk",
         objectFile(chunk("SURF", "NameA")),
         objectFile(chunk("SURF", "NameB")),
         R"(chunk 1 ("SURF"), surface "NameB" name differs at byte 4)",
         {}},
        {"fewer bytes than a header",
         std::string("FORM"),
         objectFile(points),
         "the header is cut short (4 bytes)",
         {}},
        {"fewer bytes than a header, as the original",
         std::string("FORM"),
         std::string("FORM"),
         std::nullopt,
         {}},
    };
    // One folder serves all rows, as each row writes both files again under the same names.
    TempFolder folder;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const auto exported = standin::RegularFile::open(folder.write("exported.zob", c.exported));
        const auto original = standin::RegularFile::open(folder.write("original.zob", c.original));
        ASSERT_TRUE(exported && original);
        const auto compared = standin::compareObjectFiles(*exported, *original);
        EXPECT_EQ(compared.difference, c.difference);
        std::vector<std::string> references;
        // Laid out in turn as exported, original, so one comparison checks the texts, their order
        // and which reference was paired with which.
        for (const auto &reference : compared.references) {
            references.push_back(reference.exported);
            references.push_back(reference.original);
        }
        // Compared in the rows with a difference as well, where the expected list is empty.
        EXPECT_EQ(references, c.references);
    }
}

TEST(RegularFile, OpensOnlyRegularFilesWithoutBlocking) {
    TempFolder folder;
    // The FIFO has no writer, and an ordinary open for reading would wait for one. This is the
    // case that the time limit below is meant for.
    const std::string fifo = folder.native("fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder.native() / "folder");
    struct Case {
        const char *label;
        std::string path;
        bool opens;
    };
    // The device can be opened and read without end, so it must be turned away for its kind and
    // not because opening it fails.
    const Case cases[] = {
        {"a regular file", folder.write("file", "bytes"), true}, {"a FIFO", fifo, false},
        {"a folder", folder.native("folder").string(), false},   {"a device", "/dev/zero", false},
        {"nothing", folder.native("none").string(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Opens on a thread of its own, which lets the test notice an open that does not return.
        auto opening = std::async(std::launch::async,
                                  [&] { return standin::RegularFile::open(c.path).has_value(); });
        // A path that is refused must be refused at once: the limit is there to detect waiting,
        // and five seconds leave room for a slow machine.
        ASSERT_EQ(opening.wait_for(std::chrono::seconds(5)), std::future_status::ready);
        EXPECT_EQ(opening.get(), c.opens);
    }
}

} // namespace
