// Exports scenes through the stand-in host and loads the exported scene back as the host
// would: everything it names must lie inside the export.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>

#include "standin/cli/zrhost.h"
#include "standin/scene/object_file.h"
#include "standin/scene/scene.h"
#include "tests/exporter/writer/writer_fixtures.h"

namespace writer_test {
namespace {

// Runs the zrhost command line inside the test process, on folders below root_. An export has to
// come before a verify, because verify loads the scene file that the export has just written.
class RoundTripTest : public WriterTest {
protected:
    // One run's exit status with its two streams kept apart, so a test can tell verify's report,
    // which arrives in out, from the notices in err.
    struct Result {
        int status = 0;
        std::string out;
        std::string err; // usage errors and error notices
    };

    // The arguments start at the subcommand, with no program name before it. Both streams are new
    // for this call, so text from an earlier run cannot satisfy or spoil a later expectation.
    Result zrhost(const std::vector<std::string> &arguments) {
        std::ostringstream out;
        std::ostringstream err;
        const int status = zrhost::run(arguments, zrhost::Console{out, err});
        return {status, out.str(), err.str()};
    }

    // Exports under the project "demo", then verifies the result against the export folder as its
    // content folder. The return value is the verify run's; the export's own outcome is left in
    // exportStatus and exportErrors, which a test has to check separately.
    Result exportAndVerify(const std::filesystem::path &scene) {
        std::filesystem::create_directories(root_ / "install");
        const std::string out = (root_ / "out").string();
        const Result exported =
            zrhost({"export", scene.string(), "--to", out, "--project", "demo", "--install",
                    (root_ / "install").string(), "--temp", root_.string()});
        exportStatus = exported.status;
        exportErrors = exported.err;
        // The exported scene keeps its file name below the project's folder: sample.zrs is looked
        // for at out/scenes/demo/sample.zrs. A scene that the export had to rename would not be
        // found here.
        Result verified =
            zrhost({"verify", out + "/scenes/demo/" + scene.filename().string(), "--content", out});
        // References that do not resolve are reported on the output stream, so this must be empty
        // even when verify ends with status 1.
        EXPECT_EQ(verified.err, "");
        return verified;
    }

    // The file an exported scene line names, as the host would load it from the export.
    std::filesystem::path exportedFileOf(std::string_view sceneLine) const {
        // Takes what follows the first space and turns the host's separators round: "BGImage
        // images\demo\wood.tga" becomes out/images/demo/wood.tga. A line without a space is taken
        // whole, since npos + 1 is 0. A " (sequence)" suffix would stay in the path, so this suits
        // lines that name a single file.
        std::string relative(sceneLine.substr(sceneLine.find(' ') + 1));
        std::replace(relative.begin(), relative.end(), '\\', '/');
        return root_ / "out" / relative;
    }

    // Set by exportAndVerify. The -1 stands until then, so a test that reads the status too early
    // matches neither the 0 nor the 1 that the tests expect.
    int exportStatus = -1;
    std::string exportErrors;
};

TEST_F(RoundTripTest, SampleSceneResolvesInsideTheExportButForItsMissingImage) {
    const Result verified = exportAndVerify(ZR_SAMPLE_SCENE);
    EXPECT_EQ(exportStatus, 1) << "the sample's missing image ends the run with the error notice";
    // The content folder is two levels above the scene file. The path is made absolute and
    // normalised first, because parent_path works on the text alone and would take a ".." for a
    // folder name; the notice below must match the result character for character.
    const auto sampleContent =
        std::filesystem::absolute(ZR_SAMPLE_SCENE).lexically_normal().parent_path().parent_path();
    // The whole text is compared, so the general notice must come first, the missing image second,
    // and nothing else may follow.
    EXPECT_EQ(exportErrors, "zrhost: error: An error (or errors) occurred during execution / "
                            "Please check err_info.log for additional information\n"
                            "zrhost: missing image: Images/missing.tga (looked for " +
                                (sampleContent / "Images" / "missing.tga").string() + ")\n");
    // The missing image's line is still relocated to the project's folder, where no file was
    // copied, so verify finds one reference unresolved and fails too.
    EXPECT_EQ(verified.status, 1);
    const std::string out = (root_ / "out").string();
    EXPECT_EQ(verified.out, "image \"images\\demo\\missing.tga\": not found\n" + out +
                                "/scenes/demo/sample.zrs: 1 reference does not resolve inside " +
                                out + "\n");
}

// Both images are called wood.tga and land in one images folder, so one of them needs another
// name. The test follows the exported lines to the bytes they load and leaves open which name was
// chosen.
TEST_F(RoundTripTest, SameNamedImagesFromTwoFoldersStayApart) {
    writeFile(content() / "A" / "wood.tga", "oak");
    writeFile(content() / "B" / "wood.tga", "pine");
    writeFile(content() / "scenes" / "woods.zrs",
              "BGImage A/wood.tga\r\nTextureImage B/wood.tga\r\n");

    const Result verified = exportAndVerify(content() / "scenes" / "woods.zrs");

    EXPECT_EQ(exportStatus, 0);
    EXPECT_EQ(exportErrors, "");
    EXPECT_EQ(verified.status, 0) << verified.out;
    std::istringstream exported(readFile(root_ / "out" / "scenes" / "demo" / "woods.zrs"));
    std::vector<std::string> contents;
    for (std::string line; std::getline(exported, line);) {
        // The scene's lines end in CR LF and getline removes the LF alone, so the CR has to go
        // before the line is used as a path. On an empty line find_last_not_of gives npos, and
        // npos + 1 is 0, which leaves it empty.
        line.erase(line.find_last_not_of('\r') + 1);
        contents.push_back(readFile(exportedFileOf(line)));
    }
    // The order is that of the scene's lines: the background comes from folder A and the texture
    // from folder B. A swap fails just as a lost file does.
    EXPECT_EQ(contents, (std::vector<std::string>{"oak", "pine"}));
}

// Exports and loads the export back as the host would, comparing what each reference of the
// exported scene loads with what the same reference of the original scene loads.
class ExportIntegrityTest : public RoundTripTest {
protected:
    // Every regular file under the folder, relative path to bytes.
    static std::map<std::string, std::string> snapshot(const std::filesystem::path &folder) {
        // Being a sorted map, two snapshots compare equal whatever order the folder was walked in.
        // Folders leave no entry, so an added empty folder goes unnoticed. A symlink to a file
        // counts with its target's bytes, while a symlink to a folder is not entered.
        std::map<std::string, std::string> files;
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files[std::filesystem::relative(entry.path(), folder).string()] =
                    readFile(entry.path());
            }
        }
        return files;
    }

    // The scene's lines in file order without their CR, so that expectations can be written as
    // plain text and two scenes can be paired line by line.
    static std::vector<std::string> sceneLines(const std::filesystem::path &scene) {
        std::istringstream text(readFile(scene));
        std::vector<std::string> lines;
        for (std::string line; std::getline(text, line);) {
            line.erase(line.find_last_not_of('\r') + 1);
            lines.push_back(line);
        }
        return lines;
    }

    // Cuts at the first space alone, so a suffix stays with its reference: "BGImage A/clouds.tga
    // (sequence)" gives "A/clouds.tga (sequence)".
    static std::string referenceOf(const std::string &line) {
        return line.substr(line.find(' ') + 1);
    }

    // A content folder holding these files alone, by their paths in it.
    void freshContent(const std::map<std::string, std::string> &files) {
        // This also removes the scenes folder and the links of the row before, so links and the
        // scene must be written after this call.
        std::filesystem::remove_all(content());
        for (const auto &[path, bytes] : files) {
            writeFile(content() / path, bytes);
        }
    }

    // The references of an exported scene's lines after its first, the frame range.
    static std::vector<std::string> referencesAfterFrameRange(const std::filesystem::path &scene) {
        const std::vector<std::string> lines = sceneLines(scene);
        std::vector<std::string> references;
        for (std::size_t i = 1; i < lines.size(); ++i) {
            references.push_back(referenceOf(lines[i]));
        }
        return references;
    }

    // The bytes a reference loads at a frame, from a content folder; "(none)" when no file.
    static std::string loaded(const std::string &reference, std::int32_t frame,
                              const std::filesystem::path &folder) {
        // The full reference goes in first and the suffix is cut afterwards, because the suffix is
        // what marks a sequence. For "A/clouds.tga (sequence)" at frame 2 the file to load is
        // A/clouds002.tga.
        std::string path = standin::imageAtFrame(reference, frame);
        for (const std::string_view suffix : {" (sequence)", " (clip)"}) {
            if (const auto at = path.find(suffix); at != std::string::npos) {
                path.erase(at);
            }
        }
        // References of the original scene use slashes and those of the export use backslashes;
        // both go through this one lookup, each with its own folder.
        const std::filesystem::path file = standin::resolveReference(path, folder.string());
        return std::filesystem::is_regular_file(file) ? readFile(file) : "(none)";
    }

    // Exports without a project, so files land directly in the images, objects, scenes and logs
    // folders below the target, such as out/scenes/shot.zrs. It does not verify; tests that want
    // that call zrhost themselves.
    Result exportTo(const std::filesystem::path &scene, const std::filesystem::path &to) {
        std::filesystem::create_directories(root_ / "install");
        return zrhost({"export", scene.string(), "--to", to.string(), "--install",
                       (root_ / "install").string(), "--temp", root_.string()});
    }

    // Pairs each line of the exported scene with the same line of the original and expects
    // every reference to load the same bytes at every frame, from its own tree, and references
    // that differ in the original to differ in the export.
    void expectEachReferenceLoadsItsOwnBytes(const std::filesystem::path &original,
                                             const std::filesystem::path &exported,
                                             const std::filesystem::path &exportFolder,
                                             std::int32_t lastFrame, std::int32_t firstFrame = 1,
                                             std::int32_t frameStep = 1) {
        const std::vector<std::string> before = sceneLines(original);
        const std::vector<std::string> after = sceneLines(exported);
        // The lines are paired by index below, so unequal counts must stop here. The assertion
        // leaves this helper alone: the calling test goes on, though it is marked as failed.
        ASSERT_EQ(before.size(), after.size());
        std::set<std::string> originalReferences;
        std::set<std::string> exportedReferences;
        for (std::size_t i = 0; i < before.size(); ++i) {
            // A frame range names no file, so there is nothing to load, and it must not enter the
            // sets counted at the end.
            if (before[i].starts_with("FrameRange")) {
                continue;
            }
            SCOPED_TRACE(before[i] + " exported as " + after[i]);
            originalReferences.insert(referenceOf(before[i]));
            exportedReferences.insert(referenceOf(after[i]));
            for (std::int32_t frame = firstFrame; frame <= lastFrame; frame += frameStep) {
                // The expected bytes are read from the content folder at the time of the call, so
                // the sources must still be as the export found them. A still gives the same file
                // at every frame.
                const std::string expected = loaded(referenceOf(before[i]), frame, content());
                // Without this, a reference missing from both trees would pass, because "(none)"
                // equals "(none)".
                EXPECT_NE(expected, "(none)");
                EXPECT_EQ(loaded(referenceOf(after[i]), frame, exportFolder), expected);
            }
        }
        // Loading the right bytes does not show that two files with equal contents were kept
        // apart; the counts do. A reference repeated in the scene counts once on both sides. Two
        // spellings of one file would fail here, since they are meant to merge into one exported
        // name.
        EXPECT_EQ(exportedReferences.size(), originalReferences.size());
    }
};

// Objects without surfaces: their export has their very bytes.
std::string objectHolding(char mark) {
    // The length of 20 is given because the text holds zero bytes, at which a plain literal would
    // end. The FORM length 0x10 is 16: "ZROB" is 4, the PNTS header 8 and the four marks 4.
    // Different marks make objects of equal size that can still be told apart.
    return std::string("FORM\0\0\0\x10ZROBPNTS\0\0\0\x04", 20) + std::string(4, mark);
}

// The sources already sit where the export wants to write: maps/sky.tga would land at
// images/sky.tga, which is the source of the next line. Copying in scene order without a look at
// the sources would destroy that file before it was read.
TEST_F(ExportIntegrityTest, ExportIntoTheContentFolderLosesNoSource) {
    writeFile(content() / "maps" / "0sky.tga", "maps 0sky");
    writeFile(content() / "images" / "0sky.tga", "images 0sky");
    writeFile(content() / "maps" / "sky.tga", "maps sky");
    writeFile(content() / "images" / "sky.tga", "images sky");
    writeFile(content() / "models" / "car.zob", objectHolding('m'));
    writeFile(content() / "objects" / "car.zob", objectHolding('o'));
    const std::filesystem::path scene = content() / "scenes" / "shot.zrs";
    writeFile(scene, "BGImage maps/0sky.tga\r\nTextureImage images/0sky.tga\r\n"
                     "BGImage maps/sky.tga\r\nTextureImage images/sky.tga\r\n"
                     "LoadObject models/car.zob\r\nLoadObject objects/car.zob\r\n");
    std::filesystem::create_directory_symlink(content(), root_ / "link");
    // Taken once all sources, the scene included, are written and before the first export, so both
    // rows are held to the same original state.
    const std::map<std::string, std::string> sources = snapshot(content());

    struct Case {
        const char *label;
        std::filesystem::path to;
    };
    // The second row reaches the same folder by another path, so comparing path texts would not
    // show that source and destination coincide. It also runs over what the first row exported,
    // and still has to arrive at the same scene name.
    for (const Case &row : {Case{"--to the content folder", content()},
                            Case{"--to a symlink to the content folder", root_ / "link"}}) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(exportTo(scene, row.to).status, 0);
        std::map<std::string, std::string> after = snapshot(content());
        // Walks the sources alone, since the export adds files of its own to this folder. Should a
        // source have vanished, after[path] gives an empty string, which differs from every
        // source's bytes.
        for (const auto &[path, bytes] : sources) {
            EXPECT_EQ(after[path], bytes) << path;
        }
        // The scene file is a source: the exported scene is written beside it.
        const std::filesystem::path exported = content() / "scenes" / "1_shot.zrs";
        expectEachReferenceLoadsItsOwnBytes(scene, exported, row.to, 1);
        EXPECT_EQ(zrhost({"verify", exported.string(), "--content", row.to.string()}).status, 0);
    }
}

// Source and destination are two names of one file here. Opening the destination for writing would
// truncate the source as well, so the export has to notice that they are the same file.
TEST_F(ExportIntegrityTest, DestinationsHardLinkedToTheirSourcesAreLeftAsTheyAre) {
    writeFile(content() / "maps" / "sky.tga", "maps sky");
    writeFile(content() / "models" / "car.zob", objectHolding('m'));
    const std::filesystem::path scene = content() / "scenes" / "shot.zrs";
    writeFile(scene, "BGImage maps/sky.tga\r\nLoadObject models/car.zob\r\n");
    const std::filesystem::path out = root_ / "out";
    std::filesystem::create_directories(out / "images");
    std::filesystem::create_directories(out / "objects");
    // The links carry the very names the export picks for these files, so the copy meets its own
    // source at its destination.
    std::filesystem::create_hard_link(content() / "maps" / "sky.tga", out / "images" / "sky.tga");
    std::filesystem::create_hard_link(content() / "models" / "car.zob",
                                      out / "objects" / "car.zob");
    const std::map<std::string, std::string> sources = snapshot(content());

    EXPECT_EQ(exportTo(scene, out).status, 0);

    EXPECT_EQ(snapshot(content()), sources);
    // The names have no "1_" in front: a destination that is already its own source does not count
    // as a clash.
    EXPECT_EQ(sceneLines(out / "scenes" / "shot.zrs"),
              (std::vector<std::string>{"BGImage images\\sky.tga", "LoadObject objects\\car.zob"}));
    expectEachReferenceLoadsItsOwnBytes(scene, out / "scenes" / "shot.zrs", out, 1);
}

// A and B hold sequences of one name, and D holds a still named like frame 1 of the sequence in C.
// All of them go into one images folder, so the names have to be kept apart by whole sequences.
TEST_F(ExportIntegrityTest, EachSequenceLoadsItsOwnFrames) {
    for (const char *folder : {"A", "B", "C"}) {
        for (int frame = 1; frame <= 3; ++frame) {
            // The std::string makes this a comparison of text; two char pointers would be compared
            // by address. The fixed "00" before the digit gives three-digit frame numbers as long
            // as frames stay below 10.
            const std::string name = folder == std::string("C") ? "leaf" : "clouds";
            writeFile(content() / folder / (name + "00" + std::to_string(frame) + ".tga"),
                      std::string(folder) + " frame " + std::to_string(frame));
        }
    }
    writeFile(content() / "D" / "leaf001.tga", "D still");
    struct Case {
        const char *label;
        std::string scene;
        std::vector<std::string> references;
    };
    // A sequence has one reference for all its frames, so a clash on a single frame renames the
    // whole of it. With D/leaf001.tga placed first, C's frames become 1_leaf001.tga to
    // 1_leaf003.tga. In the opposite order the sequence keeps its name and the still becomes
    // 1_leaf001.tga. What comes first in the scene keeps its name.
    const Case cases[] = {
        {"two sequences of one name",
         "BGImage A/clouds.tga (sequence)\r\nBGImage B/clouds.tga (sequence)\r\n",
         {"images\\clouds.tga (sequence)", "images\\1_clouds.tga (sequence)"}},
        {"a still named like a frame, then the sequence",
         "BGImage D/leaf001.tga\r\nBGImage C/leaf.tga (sequence)\r\n",
         {"images\\leaf001.tga", "images\\1_leaf.tga (sequence)"}},
        {"the sequence, then a still named like its frame",
         "BGImage C/leaf.tga (sequence)\r\nBGImage D/leaf001.tga\r\n",
         {"images\\leaf.tga (sequence)", "images\\1_leaf001.tga"}},
    };
    int run = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        const std::filesystem::path scene = content() / "scenes" / "s.zrs";
        writeFile(scene, "FrameRange 1 3 1\r\n" + row.scene);
        // A new export folder for each row, so that names and files of an earlier row have no part
        // in the outcome.
        const std::filesystem::path out = root_ / ("out" + std::to_string(++run));

        EXPECT_EQ(exportTo(scene, out).status, 0);

        EXPECT_EQ(referencesAfterFrameRange(out / "scenes" / "s.zrs"), row.references);
        expectEachReferenceLoadsItsOwnBytes(scene, out / "scenes" / "s.zrs", out, 3);
        EXPECT_EQ(zrhost({"verify", (out / "scenes" / "s.zrs").string(), "--content", out.string()})
                      .status,
                  0);
    }
}

// On this machine's disks names that differ in case only are different files: each reference
// must load its own bytes from the export. Two spellings of one file stay one file.
TEST_F(ExportIntegrityTest, NamesThatDifferInCaseOnlyAreTwoFilesUnlessTheyAreOne) {
    struct Case {
        const char *label;
        std::map<std::string, std::string> files;
        std::map<std::string, std::string> links; // name -> target, in the content folder
        std::string scene;
        std::vector<std::string> lines;
    };
    // Exported names are kept distinct even when case is ignored: Sky.tga comes first and keeps
    // its name, and sky.tga becomes 1_sky.tga. In the last row SKY.tga is a link to Sky.tga, so
    // both lines end up naming the one file, in the spelling met first.
    const Case cases[] = {
        {"two images and two objects",
         {{"Images/Sky.tga", "upper sky"},
          {"Images/sky.tga", "lower sky"},
          {"Objects/a.zob", objectHolding('a')},
          {"Objects/A.zob", objectHolding('A')}},
         {},
         "BGImage Images/Sky.tga\r\nTextureImage Images/sky.tga\r\n"
         "LoadObject Objects/a.zob\r\nLoadObject Objects/A.zob\r\n",
         {"BGImage images\\Sky.tga", "TextureImage images\\1_sky.tga", "LoadObject objects\\a.zob",
          "LoadObject objects\\1_A.zob"}},
        {"a sequence and its twin in another case",
         {{"Images/Sky001.tga", "upper 1"},
          {"Images/Sky002.tga", "upper 2"},
          {"Images/sky001.tga", "lower 1"},
          {"Images/sky002.tga", "lower 2"}},
         {},
         "BGImage Images/Sky.tga (sequence)\r\nTextureImage Images/sky.tga (sequence)\r\n",
         {"BGImage images\\Sky.tga (sequence)", "TextureImage images\\1_sky.tga (sequence)"}},
        {"one file reached by two spellings",
         {{"Images/Sky.tga", "sky"}},
         {{"Images/SKY.tga", "Sky.tga"}},
         "BGImage Images/Sky.tga\r\nTextureImage Images/SKY.tga\r\n",
         {"BGImage images\\Sky.tga", "TextureImage images\\Sky.tga"}},
    };
    int run = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        freshContent(row.files);
        for (const auto &[name, target] : row.links) {
            // The target is relative to the link's own folder, so "Sky.tga" means Images/Sky.tga.
            // The Images folder has to exist already, which freshContent sees to.
            std::filesystem::create_symlink(target, content() / name);
        }
        const std::filesystem::path scene = content() / "scenes" / "s.zrs";
        writeFile(scene, "FrameRange 1 2 1\r\n" + row.scene);
        const std::filesystem::path out = root_ / ("out" + std::to_string(++run));

        EXPECT_EQ(exportTo(scene, out).status, 0);

        std::vector<std::string> lines = sceneLines(out / "scenes" / "s.zrs");
        lines.erase(lines.begin());
        EXPECT_EQ(lines, row.lines);
        // The row with a link has two original references and one exported name, so the count at
        // the end of expectEachReferenceLoadsItsOwnBytes would fail as 1 against 2. There it is
        // enough that both lines load the one file's bytes.
        if (row.links.empty()) {
            expectEachReferenceLoadsItsOwnBytes(scene, out / "scenes" / "s.zrs", out, 2);
        } else {
            for (const std::string &line : lines) {
                EXPECT_EQ(loaded(referenceOf(line), 1, out), "sky") << line;
            }
        }
    }
}

// A frame number below zero is a frame like any other, and a file that is a frame of two
// sequences is exported once, under a name each sequence's reference finds.
TEST_F(ExportIntegrityTest, SequencesOverNegativeFramesAndSharedFilesLoadTheirOwnFrames) {
    struct Case {
        const char *label;
        std::map<std::string, std::string> files;
        std::string scene;
        // Written into the scene's FrameRange line and used again to choose the frames that are
        // compared, so the export and the check cover the same frames.
        std::int32_t first, last, step;
        std::vector<std::string> references;
    };
    // Frame -2 of n.tga is n-002.tga. In the second row A/a1001.tga is "a" with 1001 and also "a1"
    // with 001. The still B/a001.tga forces a.tga to become 1_a.tga, so the shared file becomes
    // 1_a1001.tga. The other sequence finds it only as "1_a1" with 001, so it must take the same
    // prefix although none of its own frames clashes. Step 1000 limits the range to frames 1 and
    // 1001.
    const Case cases[] = {
        {"a still named like the sequence's frame below zero",
         {{"X/n-002.tga", "X still"},
          {"A/n-002.tga", "A -2"},
          {"A/n-001.tga", "A -1"},
          {"A/n000.tga", "A 0"},
          {"A/n001.tga", "A 1"}},
         "BGImage X/n-002.tga\r\nBGImage A/n.tga (sequence)\r\n",
         -2,
         1,
         1,
         {"images\\n-002.tga", "images\\1_n.tga (sequence)"}},
        {"one file, frame 1001 of a.tga and frame 1 of a1.tga, a still clashing with a.tga",
         {{"B/a001.tga", "B still"},
          {"A/a001.tga", "a 1"},
          {"A/a1001.tga", "a 1001, a1 1"},
          {"A/a11001.tga", "a1 1001"}},
         "BGImage B/a001.tga\r\nBGImage A/a.tga (sequence)\r\nBGImage A/a1.tga (sequence)\r\n",
         1,
         1001,
         1000,
         {"images\\a001.tga", "images\\1_a.tga (sequence)", "images\\1_a1.tga (sequence)"}},
    };
    int run = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        freshContent(row.files);
        const std::filesystem::path scene = content() / "scenes" / "s.zrs";
        writeFile(scene, "FrameRange " + std::to_string(row.first) + " " +
                             std::to_string(row.last) + " " + std::to_string(row.step) + "\r\n" +
                             row.scene);
        const std::filesystem::path out = root_ / ("out" + std::to_string(++run));

        EXPECT_EQ(exportTo(scene, out).status, 0);

        EXPECT_EQ(referencesAfterFrameRange(out / "scenes" / "s.zrs"), row.references);
        // The last frame comes before the first in this call, because the first frame and the step
        // have defaults in the helper.
        expectEachReferenceLoadsItsOwnBytes(scene, out / "scenes" / "s.zrs", out, row.last,
                                            row.first, row.step);
    }
}

// A re-export writes only what differs: a destination that holds exactly the bytes the export
// would write is left as it is (same inode, same times), and the logs read as a full export's.
TEST_F(ExportIntegrityTest, AReExportLeavesFilesThatHoldTheirBytesAsTheyAre) {
    writeFile(content() / "images" / "sky.tga", "sky");
    writeFile(content() / "objects" / "car.zob", objectHolding('c'));
    const std::filesystem::path scene = content() / "scenes" / "s.zrs";
    writeFile(scene, "BGImage images/sky.tga\r\nLoadObject objects/car.zob\r\n");
    const std::filesystem::path out = root_ / "out";
    const std::filesystem::path image = out / "images" / "sky.tga";
    const std::filesystem::path object = out / "objects" / "car.zob";
    // Together these show a rewrite however it was done: a replaced file has another inode, and a
    // file written in place has other times. The change time also moves when a modification time
    // is set back, so it cannot be restored the same way.
    struct State {
        ino_t inode;
        std::int64_t modified;
        std::int64_t changed;
        bool operator==(const State &) const = default;
    };
    // Uses lstat, so a link put in the file's place would be seen as itself and not as its target.
    // Seconds and nanoseconds are joined into one number, which keeps the full resolution: two
    // writes within one second still differ.
    const auto stateOf = [](const std::filesystem::path &path) {
        struct stat status {};
        ::lstat(path.c_str(), &status);
        return State{status.st_ino, status.st_mtim.tv_sec * 1'000'000'000 + status.st_mtim.tv_nsec,
                     status.st_ctim.tv_sec * 1'000'000'000 + status.st_ctim.tv_nsec};
    };
    // Joined in a fixed order, so one comparison covers all three. A file that was left alone must
    // be logged just as a copied one is.
    const auto logs = [&] {
        std::string text;
        for (const char *name : {"mod_hist.log", "plugins.log", "err_info.log"}) {
            text += readFile(out / "logs" / name);
        }
        return text;
    };
    ASSERT_EQ(exportTo(scene, out).status, 0);
    const State imageBefore = stateOf(image);
    const State objectBefore = stateOf(object);
    const std::string fullLogs = logs();

    ASSERT_EQ(exportTo(scene, out).status, 0);
    EXPECT_TRUE(stateOf(image) == imageBefore);
    EXPECT_TRUE(stateOf(object) == objectBefore);
    EXPECT_EQ(logs(), fullLogs);

    // One byte changed at the same size, its modification time set back: still rewritten.
    writeFile(image, "skz");
    // "skz" has the size of "sky", and with the modification time put back both match the first
    // export's file. A check of size and time alone would leave the wrong byte in place.
    // UTIME_OMIT leaves the access time alone; the second entry splits the stored nanoseconds
    // again into seconds and remainder.
    const timespec times[2] = {
        {0, UTIME_OMIT},
        {imageBefore.modified / 1'000'000'000, imageBefore.modified % 1'000'000'000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, image.c_str(), times, 0), 0);
    ASSERT_EQ(exportTo(scene, out).status, 0);
    EXPECT_EQ(readFile(image), "sky");

    // Never "the same": a link (even to the same bytes) and a FIFO end as a regular file with
    // the source's bytes; a folder stays, and the write fails.
    writeFile(root_ / "elsewhere.tga", "sky");
    struct Case {
        const char *label;
        // Puts something other than a regular file at the image's path, which must be free when it
        // runs. As it returns nothing, a row may use ASSERT_EQ, which then leaves the lambda and
        // not the test.
        std::function<void()> arrange;
        int status;
        bool regular;
    };
    // Comparing bytes by path would follow the link and find them equal, and opening a FIFO to
    // read can block until a writer comes, so the kind of file has to be settled before the
    // contents. A folder cannot be replaced by a file, hence status 1.
    const Case cases[] = {
        {"a symlink to the same bytes",
         [&] { std::filesystem::create_symlink(root_ / "elsewhere.tga", image); }, 0, true},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(image.c_str(), 0644), 0); }, 0, true},
        {"a folder", [&] { std::filesystem::create_directory(image); }, 1, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        // Clears what the row before left, whichever kind it is. A link is removed as a link, so
        // elsewhere.tga survives it.
        std::filesystem::remove_all(image);
        row.arrange();
        EXPECT_EQ(exportTo(scene, out).status, row.status);
        // symlink_status looks at the path itself. Asking is_regular_file about the path directly
        // would follow a link left in place and accept it.
        EXPECT_EQ(std::filesystem::is_regular_file(std::filesystem::symlink_status(image)),
                  row.regular);
        if (row.regular) {
            EXPECT_EQ(readFile(image), "sky");
        }
    }
    // The link had to be replaced and not written through: the file it pointed to is still there
    // with its bytes.
    EXPECT_EQ(readFile(root_ / "elsewhere.tga"), "sky");
}

// A re-export compares a small image with its earlier copy before it copies it: a source changed
// since is copied again, whatever its new size, and each of many such images is its own.
TEST_F(ExportIntegrityTest, AReExportCopiesSmallSourcesThatChangedSince) {
    const std::string earlier(1000, 'e');
    // The sizes are 1000, 1003, 997 and 1000 bytes. The grown image begins with the whole earlier
    // copy, and the cut one is the beginning of it, so a comparison that stops at the shorter
    // length would call them equal. The last row has the old size and differs in its final three
    // bytes alone.
    const struct {
        const char *label;
        std::string now;
    } rows[] = {
        {"unchanged", earlier},
        {"grown by a few bytes", earlier + "new"},
        {"cut by a few bytes", earlier.substr(0, earlier.size() - 3)},
        {"other bytes at its size", std::string(earlier.size() - 3, 'e') + "new"},
    };
    // Many images, so that they are compared many at once, as a re-export compares its files.
    constexpr int IMAGES_PER_ROW = 20;
    std::string sceneText;
    // Row and index both go into the name, as in i2_7.tga, so no two images clash and each
    // exported file has the name of its source.
    const auto imageName = [](std::size_t row, int index) {
        return "i" + std::to_string(row) + "_" + std::to_string(index) + ".tga";
    };
    for (std::size_t row = 0; row < std::size(rows); ++row) {
        for (int index = 0; index < IMAGES_PER_ROW; ++index) {
            writeFile(content() / "images" / imageName(row, index), earlier);
            sceneText += "TextureImage images/" + imageName(row, index) + "\r\n";
        }
    }
    const std::filesystem::path scene = content() / "scenes" / "s.zrs";
    writeFile(scene, sceneText);
    const std::filesystem::path out = root_ / "out";
    ASSERT_EQ(exportTo(scene, out).status, 0);
    // The unchanged row is written again as well, so its files are newly written but hold the same
    // bytes. The first export must be finished by now, since it supplies the earlier copies.
    for (std::size_t row = 0; row < std::size(rows); ++row) {
        for (int index = 0; index < IMAGES_PER_ROW; ++index) {
            writeFile(content() / "images" / imageName(row, index), rows[row].now);
        }
    }

    ASSERT_EQ(exportTo(scene, out).status, 0);

    for (std::size_t row = 0; row < std::size(rows); ++row) {
        SCOPED_TRACE(rows[row].label);
        for (int index = 0; index < IMAGES_PER_ROW; ++index) {
            // Compares inside EXPECT_TRUE, so a failure prints the image's name and not two texts
            // of a thousand bytes.
            EXPECT_TRUE(readFile(out / "images" / imageName(row, index)) == rows[row].now)
                << imageName(row, index) << " is not its source";
        }
    }
}

// An object with one surface whose colour image is the reference.
std::string objectTexturedWith(const std::string &reference) {
    // Writes the highest byte first: 36 in a width of 4 gives 00 00 00 24 in hexadecimal. Bits
    // above the width are dropped.
    const auto bigEndian = [](std::uint32_t value, int width) {
        std::string bytes;
        for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
            bytes.push_back(static_cast<char>(value >> shift & 0xFF));
        }
        return bytes;
    };
    std::string text = reference;
    // The text needs a closing zero and an even size, so it gets one zero when odd and two when
    // even. "B/clouds.tga (sequence)" has 23 characters and becomes 24 bytes.
    text.append(text.size() % 2 == 0 ? 2 : 1, '\0');
    // The name follows the same rule: "Skin" is even and takes two zeros. With the 24-byte text
    // above the surface is 6 + 4 + 2 + 24 = 36 bytes.
    const std::string surface = std::string("Skin\0\0", 6) + "TIMG" +
                                bigEndian(static_cast<std::uint32_t>(text.size()), 2) + text;
    const std::string chunks =
        "SURF" + bigEndian(static_cast<std::uint32_t>(surface.size()), 4) + surface;
    // The FORM length counts the "ZROB" mark but not its own eight header bytes: 44 bytes of
    // chunks give 48.
    return "FORM" + bigEndian(static_cast<std::uint32_t>(chunks.size() + 4), 4) + "ZROB" + chunks;
}

// The scene names the sequence in A, and the object names one of the same name in B. Names must
// therefore be shared out over the scene and its objects together, and the new name must be
// written into the object.
TEST_F(ExportIntegrityTest, AnObjectsSequenceLoadsItsOwnFrames) {
    for (const char *folder : {"A", "B"}) {
        for (int frame = 1; frame <= 2; ++frame) {
            writeFile(content() / folder / ("clouds00" + std::to_string(frame) + ".tga"),
                      std::string(folder) + " frame " + std::to_string(frame));
        }
    }
    writeFile(content() / "objects" / "ball.zob", objectTexturedWith("B/clouds.tga (sequence)"));
    const std::filesystem::path scene = content() / "scenes" / "s.zrs";
    writeFile(scene, "FrameRange 1 2 1\r\nBGImage A/clouds.tga (sequence)\r\n"
                     "LoadObject objects/ball.zob\r\n");
    const std::filesystem::path out = root_ / "out";

    EXPECT_EQ(exportTo(scene, out).status, 0);

    EXPECT_EQ(sceneLines(out / "scenes" / "s.zrs"),
              (std::vector<std::string>{"FrameRange 1 2 1", "BGImage images\\clouds.tga (sequence)",
                                        "LoadObject objects\\ball.zob"}));
    // Read from the exported object itself, since the scene's lines do not show what was written
    // inside it.
    const std::vector<std::string> references =
        standin::surfaceImageReferencesOfFile((out / "objects" / "ball.zob").string());
    // The whole list is compared with an assertion, because front() below needs at least one
    // entry.
    ASSERT_EQ(references, std::vector<std::string>{"images\\1_clouds.tga (sequence)"});
    // Checks both sequences at each frame: the object's must load B's images while the scene's
    // still loads A's under the plain name.
    for (std::int32_t frame = 1; frame <= 2; ++frame) {
        EXPECT_EQ(loaded(references.front(), frame, out), "B frame " + std::to_string(frame));
        EXPECT_EQ(loaded("images\\clouds.tga (sequence)", frame, out),
                  "A frame " + std::to_string(frame));
    }
}

// What is no well-formed object reaches the export byte for byte, and a reference keeps the
// bytes its sub-chunk holds after it; verify --original finds the export's objects equal to the
// originals, and would name each of these had a byte been changed.
TEST_F(ExportIntegrityTest, ObjectsKeepEveryByteTheExportDoesNotRelocate) {
    using namespace std::string_literals;
    writeFile(content() / "images" / "sky.tga", "sky");
    // Split in two because a hex escape runs on as long as hex digits follow: "\x04abcd" in one
    // piece would be a single escape.
    const std::string points = "PNTS\0\0\0\x04"
                               "abcd"s;
    struct Case {
        const char *label;
        std::string object;
        std::string exported; // the export's object
    };
    // In the last row the sub-chunk holds 17 bytes: 14 of text, a zero and "XY". The relocated
    // text gets an even size with two zeros, so "XY" moves on by one and the sub-chunk has 18.
    // Every length around it rises by one too: 0x1d to 0x1e and 0x29 to 0x2a. The other rows name
    // no image and must come through unchanged.
    const Case cases[] = {
        {"an empty file", "", ""},
        {"a 5-byte file", "FORM\0"s, "FORM\0"s},
        {"FORM length 0", "FORM\0\0\0\0ZROB"s + points, "FORM\0\0\0\0ZROB"s + points},
        {"FORM length 0xFFFFFFFF", "FORM\xFF\xFF\xFF\xFFZROB" + points,
         "FORM\xFF\xFF\xFF\xFFZROB" + points},
        {"a header that is not FORM", "JUNK\0\0\0\x10ZROB"s + points,
         "JUNK\0\0\0\x10ZROB"s + points},
        {"bytes after a reference's zero",
         "FORM\0\0\0\x29ZROBSURF\0\0\0\x1d"
         "Skin\0\0TIMG\0\x11"
         "images/sky.tga\0XY"s,
         "FORM\0\0\0\x2aZROBSURF\0\0\0\x1e"
         "Skin\0\0TIMG\0\x12"
         "images\\sky.tga\0\0XY"s},
    };
    int run = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        writeFile(content() / "objects" / "o.zob", row.object);
        const std::filesystem::path scene = content() / "scenes" / "s.zrs";
        // The image is listed by the scene as well, so the reference inside the last row's object
        // has an exported file to be relocated to.
        writeFile(scene, "BGImage images/sky.tga\r\nLoadObject objects/o.zob\r\n");
        const std::filesystem::path out = root_ / ("out" + std::to_string(++run));

        EXPECT_EQ(exportTo(scene, out).status, 0);

        EXPECT_EQ(readFile(out / "objects" / "o.zob"), row.exported);
        const Result verified = zrhost({"verify", (out / "scenes" / "s.zrs").string(), "--content",
                                        out.string(), "--original", scene.string()});
        EXPECT_EQ(verified.status, 0) << verified.out;
        // The status alone would not show that objects were compared at all; the count in the
        // report does.
        EXPECT_NE(verified.out.find(": 0 differences, "), std::string::npos) << verified.out;
    }
}

// A file the host still reads references from, though it is no well-formed object, is copied as
// it stands: the reference it names is not relocated, and the user is told.
TEST_F(ExportIntegrityTest, AReferenceInWhatIsNoWellFormedObjectIsAnError) {
    using namespace std::string_literals;
    writeFile(content() / "images" / "sky.tga", "sky");
    const std::string object = "JUNK\0\0\0\0ZROBSURF\0\0\0\x1c"
                               "Skin\0\0TIMG\0\x10"
                               "images/sky.tga\0\0"s;
    writeFile(content() / "objects" / "o.zob", object);
    const std::filesystem::path scene = content() / "scenes" / "s.zrs";
    writeFile(scene, "LoadObject objects/o.zob\r\n");
    const std::filesystem::path out = root_ / "out";

    EXPECT_EQ(exportTo(scene, out).status, 1);

    EXPECT_EQ(readFile(out / "objects" / "o.zob"), object);
    const std::string errors = readFile(out / "logs" / "err_info.log");
    // The entry gives the reference with backslashes although the object spells it with a slash,
    // and below it the source object in the host's form of its path. The search runs across the
    // line ends, so the three lines must stand together.
    EXPECT_NE(errors.find("reference not relocated: \r\n   0 >>\timages\\sky.tga\r\n   0 >>\t" +
                          host(content() / "objects" / "o.zob") + "\r\n"),
              std::string::npos)
        << errors;
}

TEST_F(ExportIntegrityTest, TheProjectIsOneFolderInsideTheExportFolder) {
    writeFile(content() / "maps" / "sky.tga", "sky");
    const std::filesystem::path scene = content() / "scenes" / "s.zrs";
    writeFile(scene, "BGImage maps/sky.tga\r\n");
    std::filesystem::create_directories(root_ / "install");
    struct Case {
        const char *label;
        std::string project;
        std::string folder;
    };
    // Separators and the colon each become an underscore, so "../../x" turns into the single name
    // ".._.._x", which no longer climbs. ".." has no separator to replace and would still mean the
    // parent folder, so the name as a whole becomes "_".
    const Case cases[] = {
        {"climbing out", "../../x", ".._.._x"},
        {"the parent folder", "..", "_"},
        {"separators and a drive colon", "a:b\\c/d", "a_b_c_d"},
    };
    int run = 0;
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        // Deep enough that climbing out of it would still land inside the test's folder.
        const std::filesystem::path out = root_ / ("run" + std::to_string(++run)) / "a" / "out";
        std::filesystem::create_directories(out);
        EXPECT_EQ(zrhost({"export", scene.string(), "--to", out.string(), "--project", row.project,
                          "--install", (root_ / "install").string(), "--temp", root_.string()})
                      .status,
                  0);
        std::set<std::string> written;
        // The snapshot starts two levels above the export folder, so a file that escaped into "a"
        // or beside it would show up as an extra path.
        for (const auto &[path, bytes] : snapshot(root_ / ("run" + std::to_string(run)))) {
            written.insert(path);
        }
        const std::string inside = "a/out/";
        // Compares complete sets of paths: a missing file fails as much as a stray one, and a file
        // newly added to the export has to be entered here.
        EXPECT_EQ(written, (std::set<std::string>{
                               inside + "images/" + row.folder + "/sky.tga",
                               inside + "scenes/" + row.folder + "/s.zrs",
                               inside + "logs/" + row.folder + "/mod_hist.log",
                               inside + "logs/" + row.folder + "/plugins.log",
                               inside + "logs/" + row.folder + "/err_info.log",
                               inside + "logs/" + row.folder + "/.export-record",
                           }));
    }
}

// A log that cannot be written is an error the user sees: the run ends with the error notice,
// err_info.log names a failed mod_hist.log, and a failed err_info.log is named in a notice.
TEST_F(RoundTripTest, ALogThatCannotBeWrittenEndsTheRunWithTheErrorNotice) {
    writeFile(content() / "images" / "sky.tga", "sky");
    writeFile(content() / "scenes" / "shot.zrs", "BGImage images/sky.tga\r\n");
    const std::filesystem::path logs = root_ / "out" / "logs" / "demo";
    // failedLog is the log whose failure the user must be told about. When the logs folder is
    // itself a file no log can be written, and err_info.log is the one to look for, as it cannot
    // report its own failure.
    const struct {
        const char *label;
        std::function<void()> arrange;
        const char *failedLog;
    } cases[] = {
        {"the logs folder is a file", [&] { writeFile(logs, "a file"); }, "err_info.log"},
        {"mod_hist.log is a folder",
         [&] { std::filesystem::create_directories(logs / "mod_hist.log"); }, "mod_hist.log"},
        {"err_info.log is a folder",
         [&] { std::filesystem::create_directories(logs / "err_info.log"); }, "err_info.log"},
    };
    std::filesystem::create_directories(root_ / "install");
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        // The obstacle of the row before has to go first: a file left at the logs path would keep
        // the next row from creating folders below it. The obstacle must then be in place before
        // the export runs.
        std::filesystem::remove_all(root_ / "out");
        row.arrange();
        const Result exported =
            zrhost({"export", (content() / "scenes" / "shot.zrs").string(), "--to",
                    (root_ / "out").string(), "--project", "demo", "--install",
                    (root_ / "install").string(), "--temp", root_.string()});
        EXPECT_EQ(exported.status, 1);
        EXPECT_NE(
            exported.err.find("zrhost: error: An error (or errors) occurred during execution"),
            std::string::npos)
            << exported.err;
        // The notice of success must be missing from both streams, so a run that reports the error
        // and then also claims completion fails.
        EXPECT_EQ(exported.out.find("Processing Complete"), std::string::npos) << exported.out;
        EXPECT_EQ(exported.err.find("Processing Complete"), std::string::npos) << exported.err;
        // Matches the tail of the path in the host's spelling, leaving out the folder in front of
        // it, which depends on where the test runs.
        const std::string failed = std::string("logs\\demo\\") + row.failedLog;
        // The string_view compares the text; two char pointers would be compared by address. This
        // branch looks in the error stream, because err_info.log does not exist as a file to be
        // read.
        if (std::string_view(row.failedLog) == "err_info.log") {
            EXPECT_NE(exported.err.find("zrhost: error: error writing file:  / "),
                      std::string::npos)
                << exported.err;
            EXPECT_NE(exported.err.find(failed), std::string::npos) << exported.err;
        } else {
            // Here err_info.log itself could be written, and it has to name mod_hist.log, so that
            // log's failure must be known before the error log is finished.
            const std::string errInfo = readFile(logs / "err_info.log");
            EXPECT_NE(errInfo.find("error writing file: "), std::string::npos) << errInfo;
            EXPECT_NE(errInfo.find(failed), std::string::npos) << errInfo;
        }
    }
}

} // namespace
} // namespace writer_test
