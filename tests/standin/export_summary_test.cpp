// The summary at the end of an export tells what this run did: the files it wrote, those it
// left as they were, the scene file it wrote and its errors, whatever earlier runs left in the
// export folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include <sys/mount.h>
#include <unistd.h>

#include "standin/cli/zrhost.h"
#include "tests/support/run_zrhost.h"
#include "tests/support/temp_folder.h"

namespace {

using testsupport::Outcome;
using testsupport::TempFolder;

// Gives each test a small content folder with two images, one object and a scene that names them
// and one null object. The counts expected below follow from it: 1 object, 2 images, 1 null
// object, and 3 files unchanged when nothing had to be written.
class ExportSummaryTest : public ::testing::Test {
protected:
    ExportSummaryTest() {
        folder.write("content/images/sky.tga", "sky");
        folder.write("content/images/wood.tga", "wood");
        // The explicit length 24 keeps the zero bytes, at the first of which a plain literal would
        // end. The sizes inside agree with it: 0x10 is the 16 bytes after the first 8, and 0x04 is
        // the 4 bytes of "abcd". The literal is split before "abcd" because a and the letters
        // after it are hex digits and would be read as part of the \x04 escape.
        folder.write("content/objects/box.zob", std::string("FORM\0\0\0\x10ZROBPNTS\0\0\0\x04"
                                                            "abcd",
                                                            24));
        scene = folder.write("content/scenes/shot.zrs", "NullObject Pivot\nBGImage images/sky.tga\n"
                                                        "TextureImage images/wood.tga\n"
                                                        "LoadObject objects/box.zob\n");
        std::filesystem::create_directories(folder.native("install"));
    }

    // Exports whatever the scene member names at the time of the call, so a test with a scene of
    // its own assigns that member first. Extra arguments go after the fixed ones.
    Outcome exportTo(const std::filesystem::path &to, std::vector<std::string> more = {}) {
        std::vector<std::string> arguments = {"export",    scene,
                                              "--to",      to.string(),
                                              "--install", folder.native("install").string(),
                                              "--temp",    folder.native().string(),
                                              "--quiet"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return testsupport::runZrhost(arguments);
    }

    // The summary's first line from the counts on, without the time and without the bytes
    // written (" (1.2 kB)" after "written"), which the JSON document gives exactly.
    static std::string counts(const std::string &out) {
        // Keeps what lies between the first ": " and the last ", " of the first line. A line
        // ending in "3 unchanged, 0 errors, 0.2 s" gives "3 unchanged, 0 errors" at its end.
        const std::size_t colon = out.find(": ");
        const std::size_t time = out.rfind(", ");
        const std::size_t lineEnd = out.find('\n');
        // Output without the expected shape comes back whole, so the comparison fails and shows
        // all of it.
        if (colon == std::string::npos || time == std::string::npos || time > lineEnd) {
            return out;
        }
        std::string counted = out.substr(colon + 2, out.rfind(", ", lineEnd) - colon - 2);
        // The 8 is the length of " written", so that word stays and the text from the space before
        // the bracket to the closing bracket goes: " written (1.2 kB), 0 unchanged" becomes "
        // written, 0 unchanged". Without a bracket nothing is removed.
        const std::size_t bytes = counted.find(" written (");
        const std::size_t bytesEnd = counted.find(')', bytes);
        if (bytes != std::string::npos && bytesEnd != std::string::npos) {
            counted.erase(bytes + 8, bytesEnd + 1 - (bytes + 8));
        }
        return counted;
    }

    // Returns the first match, or an empty string when there is none, which then fails against any
    // expected text.
    static std::string lineStarting(const std::string &out, const std::string &start) {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with(start)) {
                return line;
            }
        }
        return {};
    }

    // Returns the matches in the order printed, so a comparison with a list checks their number
    // and order too.
    static std::vector<std::string> linesStarting(const std::string &out,
                                                  const std::string &start) {
        std::vector<std::string> found;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with(start)) {
                found.push_back(line);
            }
        }
        return found;
    }

    TempFolder folder;
    // The path exportTo() passes as the scene to export.
    std::string scene;
};

// The runs share one export folder and build on each other, so their order is part of the test:
// the second needs the files of the first, and the third needs a complete export to replace.
TEST_F(ExportSummaryTest, AFreshExportAndAReExportEachCountWhatTheyReplaced) {
    const auto out = folder.native("out");
    struct Run {
        const char *label;
        std::function<void()> before;
        const char *counts;
    };
    // The changed object has the same 24 bytes in length as before, so its size alone does not
    // show the change, whereas both images grow. The null object is counted in each run because it
    // comes from the scene and is not a file to write.
    const Run runs[] = {
        {"fresh", [] {},
         "1 object and 2 images and frames written, 0 unchanged, 1 null object, 0 missing, "
         "0 errors"},
        {"again, nothing changed", [] {},
         "0 objects and 0 images and frames written, 3 unchanged, 1 null object, 0 missing, "
         "0 errors"},
        {"again over the complete earlier one, every source changed",
         [&] {
             folder.write("content/images/sky.tga", "new sky");
             folder.write("content/images/wood.tga", "new wood");
             folder.write("content/objects/box.zob", std::string("FORM\0\0\0\x10ZROBPNTS\0\0\0\x04"
                                                                 "wxyz",
                                                                 24));
         },
         "1 object and 2 images and frames written, 0 unchanged, 1 null object, 0 missing, "
         "0 errors"},
    };
    for (const Run &run : runs) {
        SCOPED_TRACE(run.label);
        run.before();
        const Outcome outcome = exportTo(out);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(counts(outcome.out), run.counts) << outcome.out;
        // The scene's path is expected in each run, even when no object or image was written.
        EXPECT_EQ(lineStarting(outcome.out, "Exported scene: "),
                  "Exported scene: " + (out / "scenes" / "shot.zrs").string());
    }
}

// The record an earlier export left that proves nothing is named on stderr with why, and the run
// compares every file; one that is sound, or none at all, is not mentioned.
TEST_F(ExportSummaryTest, ARecordThatProvesNothingIsNamedWithWhy) {
    const auto out = folder.native("out");
    const std::filesystem::path record = out / "logs" / ".export-record";
    const std::string noted =
        "zrhost: record of the earlier export not used, every file compared: ";
    struct Case {
        const char *label;
        std::function<void()> before;
        std::vector<std::string> more;
        std::string line; // empty: none
    };
    const Case cases[] = {
        {"the first export, none there", [] {}, {}, ""},
        {"a sound one", [] {}, {}, ""},
        {"a flipped byte",
         [&] {
             // Flips the lowest bit of the middle byte and keeps the length, so the file still
             // looks like a record from the outside and only its contents have changed.
             std::string bytes = testsupport::readFile(record);
             bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
             folder.write("out/logs/.export-record", bytes);
         },
         {},
         noted + record.string() + ": its checksum fails, or it is cut short"},
        {"no record's bytes",
         [&] { folder.write("out/logs/.export-record", "notes"); },
         {},
         noted + record.string() + ": not a record of this exporter's format"},
        {"a folder at its name, which is no record",
         [&] {
             std::filesystem::remove(record);
             std::filesystem::create_directory(record);
         },
         {},
         ""},
        {"not read when every file is to be compared", [] {}, {"--compare-contents"}, ""},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        row.before();
        const Outcome outcome = exportTo(out, row.more);
        // An empty expected text stands for no line at all, so it is turned into an empty list and
        // not into a list with one empty string.
        EXPECT_EQ(linesStarting(outcome.err, noted),
                  row.line.empty() ? std::vector<std::string>{} : std::vector{row.line});
        if (std::filesystem::is_directory(record)) {
            std::filesystem::remove(record);
        }
    }
}

// Exported into its own content folder, the scene is a source: the run writes 1_shot.zrs
// beside it, and the files already where the export puts them are left as they are.
TEST_F(ExportSummaryTest, AnExportIntoTheContentFolderNamesTheSceneItWrote) {
    const Outcome outcome = exportTo(folder.native("content"));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The 3 unchanged files are the two images and the object, whose destinations are the sources
    // themselves. The scene is not among the counts, although a new one is written.
    EXPECT_EQ(counts(outcome.out), "0 objects and 0 images and frames written, 3 unchanged, "
                                   "1 null object, 0 missing, 0 errors")
        << outcome.out;
    EXPECT_EQ(lineStarting(outcome.out, "Exported scene: "),
              "Exported scene: " + folder.native("content/scenes/1_shot.zrs").string());
}

// Each case puts something in the way of certain files and checks the exit status, the counts and
// the exact failure lines together, so a failed file can neither pass as written nor go unnamed.
TEST_F(ExportSummaryTest, AFailedWriteIsNoWrittenFileAndIsNamedWithItsReason) {
    const auto out = folder.native("out");
    struct Case {
        const char *label;
        std::function<void()> arrange;
        int status;
        const char *counts;
        std::vector<std::string> problems; // the lines naming what went wrong, on stderr
    };
    // The error counts follow from what is blocked. A folder in place of wood.tga leaves sky.tga
    // and box.zob unchanged and makes 1 error. A file named logs blocks all three logs, so 3
    // errors, while the content files are still written. Folders at two log names make 2 errors
    // and leave err_info.log free to be written.
    const Case cases[] = {
        {"a folder where an image goes, beside an earlier export's files",
         [&] {
             // A complete export has to come first so that the other two files count as unchanged.
             // A failed assertion here leaves only this lambda.
             ASSERT_EQ(exportTo(out).status, 0);
             std::filesystem::remove(out / "images" / "wood.tga");
             std::filesystem::create_directory(out / "images" / "wood.tga");
         },
         1,
         "0 objects and 0 images and frames written, 2 unchanged, 1 null object, 0 missing, "
         "1 error",
         {"zrhost: write failed: " + (out / "images" / "wood.tga").string() + ": Is a directory"}},
        {"a file where the logs folder goes",
         [&] { folder.write("out/logs", "in the way"); },
         1,
         "1 object and 2 images and frames written, 0 unchanged, 1 null object, 0 missing, "
         "3 errors",
         {"zrhost: write failed: " + (out / "logs" / "mod_hist.log").string() + ": Not a directory",
          "zrhost: write failed: " + (out / "logs" / "plugins.log").string() + ": Not a directory",
          "zrhost: write failed: " + (out / "logs" / "err_info.log").string() +
              ": Not a directory"}},
        {"two logs that cannot be written, listed in err_info.log",
         [&] {
             // The export folder was removed just before, so this creates its whole path and not
             // the last folder alone.
             std::filesystem::create_directories(out / "logs" / "mod_hist.log");
             std::filesystem::create_directories(out / "logs" / "plugins.log");
         },
         1,
         "1 object and 2 images and frames written, 0 unchanged, 1 null object, 0 missing, "
         "2 errors",
         {"zrhost: write failed: " + (out / "logs" / "mod_hist.log").string() + ": Is a directory",
          "zrhost: write failed: " + (out / "logs" / "plugins.log").string() + ": Is a directory"}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        // Clears what the previous case put in the way, before the next one arranges its own.
        std::filesystem::remove_all(out);
        row.arrange();
        const Outcome outcome = exportTo(out);
        EXPECT_EQ(outcome.status, row.status) << outcome.err;
        EXPECT_EQ(counts(outcome.out), row.counts) << outcome.out;
        EXPECT_EQ(linesStarting(outcome.err, "zrhost: write failed: "), row.problems)
            << outcome.err;
    }
}

// Each missing file is named on stderr by the scene's reference and the path looked for, the
// first 20 of them; a scene none of whose files is found gets a hint about --content.
TEST_F(ExportSummaryTest, MissingFilesAreNamedWhereTheUserLooks) {
    // Builds the ending expected on each missing-file line: the full path below the content
    // folder, which can differ from the reference when a sequence is involved.
    const auto content = folder.native("content");
    const auto lookedFor = [&](const std::string &relative) {
        return " (looked for " + (content / relative).string() + ")";
    };
    // Frames 1 and 3 exist and frame 2 does not, so with FrameRange 1 3 exactly one frame is
    // missing. Its line shows the sequence as the scene writes it but the path of clouds002.tga.
    folder.write("content/images/clouds001.tga", "1");
    folder.write("content/images/clouds003.tga", "3");
    std::string manyLost = "FrameRange 1 1\n";
    std::vector<std::string> manyLostLines;
    // Of 22 missing images, indexes 0 to 19 get a line of their own, and the other 2 are summed up
    // in the line that follows.
    for (int index = 0; index < 22; ++index) {
        const std::string reference = "images/lost" + std::to_string(index) + ".tga";
        manyLost += "BGImage " + reference + "\n";
        if (index < 20) {
            manyLostLines.push_back("zrhost: missing image: " + reference + lookedFor(reference));
        }
    }
    manyLostLines.push_back("zrhost: and 2 more in err_info.log");
    // Expected only where no file of the scene was found; the first case below finds sky.tga and
    // two cloud frames and so has no hint.
    const std::string hint = "zrhost: hint: none of the scene's files is in the content folder " +
                             content.string() +
                             "; --content DIR names the folder its paths start from";
    manyLostLines.push_back(hint);
    struct Case {
        const char *label;
        std::string scene;
        std::vector<std::string> lines; // on stderr, after the error notice
    };
    // The missing object is expected ahead of the images although the first scene loads it last,
    // so the lines do not simply follow the scene.
    const Case cases[] = {
        {"an object, an image and a frame of a sequence, beside files found",
         "FrameRange 1 3\nBGImage images/sky.tga\nTextureImage images/clouds.tga (sequence)\n"
         "BGImage images/lost.tga\nLoadObject objects/none.zob\n",
         {"zrhost: missing object: objects/none.zob" + lookedFor("objects/none.zob"),
          "zrhost: missing image: images/clouds.tga (sequence)" + lookedFor("images/clouds002.tga"),
          "zrhost: missing image: images/lost.tga" + lookedFor("images/lost.tga")}},
        {"every file missing",
         "LoadObject objects/none.zob\nNullObject Pivot\n",
         {"zrhost: missing object: objects/none.zob" + lookedFor("objects/none.zob"), hint}},
        {"more than 20 missing", manyLost, manyLostLines},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        // Each case overwrites the same scene file and exports into an emptied folder, so nothing
        // found or written for an earlier case counts here.
        scene = folder.write("content/scenes/shot.zrs", row.scene);
        std::filesystem::remove_all(folder.native("out"));
        const Outcome outcome = exportTo(folder.native("out"));
        EXPECT_EQ(outcome.status, 1);
        std::vector<std::string> lines = linesStarting(outcome.err, "zrhost: ");
        // Stops the test before front() and begin() are used on an empty list.
        ASSERT_FALSE(lines.empty()) << outcome.err;
        EXPECT_TRUE(lines.front().starts_with("zrhost: error: ")) << lines.front();
        // The general error notice comes first and is checked above; taking it off leaves the
        // lines the case lists.
        lines.erase(lines.begin());
        EXPECT_EQ(lines, row.lines) << outcome.err;
    }
}

// The tests run as root, where permission bits refuse nothing: a file in the way stands for a
// folder that cannot be written.
TEST_F(ExportSummaryTest, AnExportFolderThatCannotBeWrittenFailsBeforeAnyWork) {
    folder.write("file", "in the way");
    struct Case {
        const char *label;
        std::filesystem::path to;
    };
    const Case cases[] = {
        {"a file", folder.native("file")},
        {"a folder below a file", folder.native("file/out")},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        const Outcome outcome = exportTo(row.to);
        EXPECT_EQ(outcome.status, 1);
        // The whole of stderr is compared, so a second message would fail the test as well.
        EXPECT_EQ(outcome.err,
                  "zrhost export: cannot write " + row.to.string() + ": Not a directory\n");
        EXPECT_EQ(outcome.out, "");
        // The install folder was created empty by the fixture, so a configuration file in it would
        // mean the run had begun its work before it noticed the unusable export folder.
        EXPECT_FALSE(std::filesystem::exists(folder.native("install/exporter.cfg")));
    }
}

// A small file system of its own, where the export runs out of space for real.
class SmallDisk {
public:
    // Mounts a tmpfs limited to the given size. Mounting needs privileges, and a refusal is not
    // treated as an error here: mounted() tells the test, which then skips.
    explicit SmallDisk(const std::filesystem::path &at, const char *size) : at_(at) {
        std::filesystem::create_directories(at);
        const std::string options = std::string("size=") + size;
        mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    // A copy would unmount the same folder a second time.
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;
    // MNT_DETACH takes the mount out of the tree even if a file on it is still open. The object is
    // a local of the test, so this happens before the fixture's temporary folder is destroyed.
    ~SmallDisk() {
        if (mounted_) {
            ::umount2(at_.c_str(), MNT_DETACH);
        }
    }
    bool mounted() const { return mounted_; }

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

TEST_F(ExportSummaryTest, OnAFullDiskTheFilesThatFailedAreNotCountedAsWritten) {
    // The limit is 262144 bytes. The small files of the first export fit, while the image that
    // later grows to 400 * 1024 = 409600 bytes cannot fit even on an empty disk, so the failure
    // does not depend on what else is stored.
    const SmallDisk disk(folder.native("disk"), "256k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    // Only the export folder is on the small disk; the content folder stays outside, so the large
    // source itself can be written.
    const auto out = folder.native("disk/out");
    // The second run needs a complete earlier export, both for the 2 unchanged files and for the
    // old image that must survive.
    ASSERT_EQ(exportTo(out).status, 0);
    // The image grows past what the disk holds: its copy fails and the earlier one stays.
    folder.write("content/images/wood.tga", std::string(400 * 1024, 'w'));

    const Outcome outcome = exportTo(out);

    EXPECT_EQ(outcome.status, 1);
    // The image it could not write is no unchanged file: it is named with the reason.
    EXPECT_EQ(counts(outcome.out), "0 objects and 0 images and frames written, 2 unchanged, "
                                   "1 null object, 0 missing, 1 error")
        << outcome.out;
    EXPECT_EQ(
        linesStarting(outcome.err, "zrhost: write failed: "),
        std::vector<std::string>{"zrhost: write failed: " + (out / "images" / "wood.tga").string() +
                                 ": No space left on device"})
        << outcome.err;
    // The old 4 bytes show that the failed copy did not cut short or partly overwrite the file it
    // was meant to replace.
    EXPECT_EQ(testsupport::readFile(out / "images" / "wood.tga"), "wood");
}

// A disk that fills part way: every file the run could not write is named with the system's
// reason, each file there is whole, and no temporary file is left behind.
TEST_F(ExportSummaryTest, OnAFullDiskEveryUnwrittenFileIsNamedWithTheReason) {
    // Ten images of 6000 bytes make 60000 bytes against a limit of 40960, so some must fail. Which
    // ones is not fixed in the test: the expected names are worked out below from what is on the
    // disk afterwards.
    const SmallDisk disk(folder.native("disk"), "40k");
    if (!disk.mounted()) {
        GTEST_SKIP() << "mounting a small file system needs root";
    }
    std::string sceneText;
    std::map<std::string, std::string> images; // name: bytes
    for (int index = 0; index < 10; ++index) {
        const std::string name = "metal" + std::to_string(index) + ".tga";
        // Each image is filled with a letter of its own, 'a' to 'j', so a file holding another
        // image's bytes would be noticed as well as one cut short.
        images[name] = std::string(6000, static_cast<char>('a' + index));
        folder.write("content/images/" + name, images[name]);
        sceneText += "BGImage images/" + name + "\n";
    }
    scene = folder.write("content/scenes/shot.zrs", sceneText);
    const auto out = folder.native("disk/out");

    const Outcome outcome = exportTo(out);

    EXPECT_EQ(outcome.status, 1) << outcome.err;
    std::set<std::string> named;
    for (const std::string &line : linesStarting(outcome.err, "zrhost: write failed: ")) {
        const std::string reason = ": No space left on device";
        EXPECT_TRUE(line.ends_with(reason)) << line;
        // The 22 is the length of "zrhost: write failed: ", so what stays between it and the
        // reason is the bare path, in the form the paths below are collected.
        named.insert(line.substr(22, line.size() - 22 - reason.size()));
    }
    // Gathers the files that should be there and are not: images, logs and the scene. It is
    // compared with the names on stderr as a set, so a file missing without a message fails the
    // test just as a message about a file that exists does.
    std::set<std::string> unwritten;
    for (const auto &[name, bytes] : images) {
        const auto exported = out / "images" / name;
        if (std::filesystem::exists(exported)) {
            EXPECT_TRUE(testsupport::readFile(exported) == bytes) << exported << " is not whole";
        } else {
            unwritten.insert(exported.string());
        }
    }
    for (const char *log : {"logs/mod_hist.log", "logs/plugins.log", "logs/err_info.log"}) {
        if (!std::filesystem::exists(out / log)) {
            unwritten.insert((out / log).string());
        }
    }
    // The scene is rewritten from a copy the host saves beside it: a scene not written is named
    // by that copy, which the disk had no room for.
    if (!std::filesystem::exists(out / "scenes" / "shot.zrs")) {
        // The copy's full name is not known to the test, so it is looked up among the reported
        // paths by its folder and its ending "zr_".
        const auto copy = std::find_if(named.begin(), named.end(), [&](const std::string &path) {
            const std::string name = std::filesystem::path(path).filename().string();
            return std::filesystem::path(path).parent_path() == out / "scenes" &&
                   name.ends_with("zr_");
        });
        // Must stop the test here, because the next line reads through the iterator.
        ASSERT_NE(copy, named.end()) << outcome.err;
        unwritten.insert(*copy);
    }
    // Without this the comparison below would also hold for two empty sets, and the test would
    // pass without a single failed write.
    EXPECT_FALSE(unwritten.empty()) << "the disk took every file";
    EXPECT_EQ(named, unwritten) << outcome.err;
    // Walks the whole small disk and not just the export folder, so a temporary file left beside
    // it is found too.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.native("disk"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.starts_with(".zr-") || name.ends_with(".part") || name.starts_with("zr"))
            << "a temporary file is left: " << entry.path();
    }
}

// The counts are the run's own: past the 4096 entries err_info.log holds, the error count is
// still every error, and the lines say where the rest are told.
TEST_F(ExportSummaryTest, CountsPastWhatErrInfoLogHoldsAreTrue) {
    // The sequence has no file at all, so each of the 5000 frames is one missing image and one
    // error, well above the 4096 entries. This scene replaces the fixture's and has no null
    // object, hence the 0 in the counts.
    scene = folder.write("content/scenes/shot.zrs",
                         "FrameRange 1 5000\nTextureImage images/lost.tga (sequence)\n");
    const auto out = folder.native("out");

    const Outcome outcome = exportTo(out);

    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(counts(outcome.out), "0 objects and 0 images and frames written, 0 unchanged, "
                                   "0 null objects, 5000 missing, 5000 errors")
        << outcome.out;
    EXPECT_EQ(lineStarting(outcome.out, "Errors listed in: "),
              "Errors listed in: " + (out / "logs" / "err_info.log").string() +
                  " (the first 4096; mod_hist.log lists every file)");
    // The limit of 20 named files holds however many are missing, which leaves 5000 - 20 = 4980
    // for the line checked next.
    EXPECT_EQ(linesStarting(outcome.err, "zrhost: missing image: ").size(), 20u);
    EXPECT_EQ(lineStarting(outcome.err, "zrhost: and "),
              "zrhost: and 4980 more; err_info.log holds the first 4096 of the run's 5000 errors "
              "and mod_hist.log lists every file");
}

// The final notice sends the user to err_info.log only when the run wrote one.
TEST_F(ExportSummaryTest, TheFinalNoticeNamesErrInfoLogOnlyWhenItWasWritten) {
    const auto out = folder.native("out");
    struct Case {
        const char *label;
        std::function<void()> arrange;
        const char *notice;
    };
    // Both cases end with errors, but only the first can write its logs. In the second a plain
    // file takes the place of the logs folder, so the notice must not point to a log that does not
    // exist.
    const Case cases[] = {
        {"a missing image",
         [&] { std::filesystem::remove(folder.native("content/images/sky.tga")); },
         "zrhost: error: An error (or errors) occurred during execution / Please check "
         "err_info.log for additional information"},
        {"a file where the logs folder goes", [&] { folder.write("out/logs", "in the way"); },
         "zrhost: error: An error (or errors) occurred during execution (no err_info.log was "
         "written)"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        std::filesystem::remove_all(out);
        // Puts back the image that the first case deletes, and has to come before arrange(), which
        // would otherwise have its deletion undone.
        folder.write("content/images/sky.tga", "sky");
        row.arrange();
        const Outcome outcome = exportTo(out);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(lineStarting(outcome.err, "zrhost: error: An error"), row.notice) << outcome.err;
    }
}

} // namespace
