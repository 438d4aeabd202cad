/*
 * Runs the export of a planned job against real files below a test's own root and checks what
 * reaches the disk, the host and the error list. A test writes sources under content(), enters
 * them with listFile, may arm a system call fault, and then calls exportWith, which settles the
 * plan before it starts the export phase. SceneSave plays the host's part; its static path list
 * and scene text are shared by the tests and reset in SetUp. The job and hostCalls() gather across
 * runs, so a test with several rows clears what its checks count. The last test calls copyFile
 * directly, without a job.
 */
#include "exporter/driver/export_phase.h"

#include <cerrno>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <sys/stat.h>

#include "exporter/core/export_record.h"
#include "exporter/driver/job_planning.h"
#include "exporter/scan/export_planning.h"
#include "exporter/writer/file_copy.h"
#include "tests/exporter/writer/object_builder.h"
#include "tests/exporter/writer/writer_fixtures.h"
#include "tests/support/rewrite_in_place.h"
#include "tests/support/scoped_system_call_fault.h"
#include "tests/support/stale_files.h"
#include "tests/support/time_bound.h"

namespace writer_test {
namespace {

using exporter::FileKind;
using exporter::FOLDER_LEADING_OUT_NOTICE;

// The host's scene save: writes these lines to the path asked for, or refuses.
struct SceneSave {
    // The host calls the save through a plain function pointer, which can carry no state, so the
    // paths it was asked for are kept in a function static. They outlive a test, and SetUp empties
    // them.
    static std::vector<std::string> &paths() {
        static std::vector<std::string> asked;
        return asked;
    }
    // Returned by reference so that a test can assign the scene it wants. The assignment has to
    // come before exportWith, since write reads the text at the moment the host is asked to save.
    static std::string &content() {
        static std::string lines;
        return lines;
    }
    // Returning 1 reports a finished save. The path is recorded before anything is written, so the
    // list counts the requests. It arrives in the host's spelling and is converted before it is
    // opened, and binary mode keeps each "\n" as it is, so any "\r\n" in an exported scene was put
    // there by the export.
    static std::int32_t write(const char *path) {
        paths().emplace_back(path);
        std::ofstream(platform::toNativePath(path), std::ios::binary) << content();
        return 1;
    }
    // Returning 0 is the refusal. The path is still recorded but nothing is written to it, so
    // whatever the export had reserved under that name is left for the export to remove.
    static std::int32_t refuse(const char *path) {
        paths().emplace_back(path);
        return 0;
    }
};

const HostLocal savingHost{SceneSave::write};
const HostLocal refusingHost{SceneSave::refuse};

// An object file with one chunk and no surfaces: its export is byte for byte the same.
const std::string plainObject("FORM\0\0\0\x10ZROBPNTS\0\0\0\x04\x01\x02\x03\x04", 24);

// Every regular file under a folder, relative to it, but the record of what the export wrote,
// which the record's own tests show.
std::set<std::string> filesUnder(const std::filesystem::path &folder) {
    std::set<std::string> files;
    // The iterator's constructor throws on a folder that does not exist. With this check a missing
    // folder gives an empty set, the same answer as a folder without files.
    if (std::filesystem::exists(folder)) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
            // Folders and FIFOs are passed over, so an empty folder does not show and has to be
            // checked by itself. The iterator does not descend through a symbolic link to a folder
            // either, so files that landed behind such a link must be looked for at its target.
            if (entry.is_regular_file() &&
                entry.path().filename() != exporter::EXPORT_RECORD_NAME) {
                files.insert(std::filesystem::relative(entry.path(), folder).string());
            }
        }
    }
    return files;
}

// Fixture that adds the played host and one way to run the export to WriterTest, which supplies
// the job, the folders and the record of host calls.
class ExportPhaseTest : public WriterTest {
protected:
    void SetUp() override {
        WriterTest::SetUp();
        SceneSave::paths().clear();
        // The default scene names one object and one image, in folders with a capital letter. The
        // export writes to lower-case folders, so a rewritten reference can be told from one that
        // was merely copied.
        SceneSave::content() = "LoadObject Objects/car.dat\nBGImage Images/sky.tga\n";
    }
    // What the driver does with what the scan listed: each source looked at anew, as every
    // run's scan opens it, the plan settled, its errors entered, then the export phase.
    void exportWith(const HostLocal &hostLocal) {
        for (const exporter::FileSet *set : {&job.plan.objectSet, &job.plan.imageSet}) {
            exporter::forEachInOrder(set->get(), [](exporter::FileNode &node) {
                // A null object stands for no file, so there is no source whose state could be
                // read.
                if (!node.isNullObject) {
                    // Without this refresh a second exportWith in the same test would go by the
                    // state of the source before the test rewrote it.
                    node.sourceState = platform::readableFileState(node.sourcePath);
                }
            });
        }
        // Settling comes first because the export phase works from the settled plan: a folder that
        // leads out of the export folder, for one, is already held in job.plan when exportFiles
        // stops because of it.
        exporter::settleJobPlan(job);
        // The plan's errors are appended, not assigned, so entries from an earlier run stay in the
        // job. A test that runs more than once and counts errors clears job.errors in between.
        job.errors.insert(job.errors.end(), job.plan.errors.begin(), job.plan.errors.end());
        exporter::exportFiles(&hostLocal, job);
    }
};

// The project name becomes a folder below each of the four top folders, so with "proj" the scene
// lands in scenes/proj/demo.zrs. With an empty name, appending it to the path adds nothing but a
// separator and the same checks apply to the top folder itself.
TEST_F(ExportPhaseTest, BuildsTheContentTreeWithAndWithoutProject) {
    const struct {
        const char *label;
        std::string project;
        std::filesystem::path exportDir;
        std::set<std::string> files;
    } cases[] = {
        {"no project",
         "",
         "export",
         {"scenes/demo.zrs", "logs/mod_hist.log", "logs/plugins.log", "logs/err_info.log"}},
        {"project, missing parents",
         "proj",
         "deep/er/export",
         {"scenes/proj/demo.zrs", "logs/proj/mod_hist.log", "logs/proj/plugins.log",
          "logs/proj/err_info.log"}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        aimAt(root_ / row.exportDir, row.project);
        exportWith(savingHost);
        const std::filesystem::path sub = row.project;
        // No source is listed, so the objects and images folders stay empty and would not show in
        // the file set. They must be made all the same, which is why the folders are checked apart
        // from the files.
        for (const char *top : {"scenes", "objects", "images", "logs"}) {
            EXPECT_TRUE(std::filesystem::is_directory(root_ / row.exportDir / top / sub)) << top;
        }
        EXPECT_EQ(filesUnder(root_ / row.exportDir), row.files);
    }
}

// Covers a whole run with one good file of each kind, one missing image and one null object. The
// order of the host calls is part of what is checked: images, objects, scene, logs.
TEST_F(ExportPhaseTest, ExportsFilesWithMonitorStepsAndRemovesTheWorkingCopy) {
    writeFile(content() / "Objects" / "car.dat", plainObject);
    writeFile(content() / "Images" / "sky.tga", "sky pixels");
    listFile(FileKind::Object, "Objects/car.dat");
    listFile(FileKind::Object, "Null", 1);
    listFile(FileKind::Image, "Images/sky.tga");
    listFile(FileKind::Image, "Images/gone.tga");
    // The missing image is the sole entry here; the null object does not count as missing. The
    // single error expected after the run is this one, entered by exportWith, so the phase itself
    // must add none.
    ASSERT_EQ(exporter::notFoundEntries(job.plan, job.paths).size(), 1u);

    exportWith(savingHost);

    // A listed file gives two steps, one with its name and one without text, even when it is
    // missing or null. gone.tga comes before sky.tga although it was listed after it, so the steps
    // follow the order of the set and not of the listing. The scene's two lines are numbered from
    // 0 and have no closing step.
    EXPECT_EQ(hostCalls(), (std::vector<std::string>{
                               "step 1 \"Exporting Image Files\" \"Processing\"",
                               "step 0 none \"gone.tga\"",
                               "step 1 none none",
                               "step 0 none \"sky.tga\"",
                               "step 1 none none",
                               "step 1 \"Exporting Object Files\" \"Processing\"",
                               "step 0 none \"car.dat\"",
                               "step 1 none none",
                               "step 0 none \"Null\"",
                               "step 1 none none",
                               "step 1 \"Exporting Scene File\" \"Processing\"",
                               "step 0 none \"Processing Line 0\"",
                               "step 0 none \"Processing Line 1\"",
                               "step 1 \"Writing Log Files\" \"Processing\"",
                           }));
    EXPECT_EQ(job.errorCount(), 1) << "a missing source is reported by the scan alone";
    EXPECT_EQ(readFile(exportDir() / "images" / "sky.tga"), "sky pixels");
    EXPECT_EQ(readFile(exportDir() / "objects" / "car.dat"), plainObject);
    // Both references now point into the export's lower-case folders with backslashes, and the
    // "\n" endings of the saved scene have become "\r\n".
    EXPECT_EQ(readFile(exportDir() / "scenes" / "demo.zrs"),
              "LoadObject objects\\car.dat\r\nBGImage images\\sky.tga\r\n");
    EXPECT_EQ(
        filesUnder(exportDir()),
        (std::set<std::string>{"images/sky.tga", "objects/car.dat", "scenes/demo.zrs",
                               "logs/mod_hist.log", "logs/plugins.log", "logs/err_info.log"}));
    ASSERT_EQ(SceneSave::paths().size(), 1u);
    const std::string &workingCopy = SceneSave::paths()[0];
    // The host is asked to save into the export's own scenes folder, under a name ending in "zr_"
    // and spelt with backslashes throughout. That name is absent from the file set above, which
    // shows that the working copy was removed once it had been read.
    const std::string scenesFolder = host(exportDir()) + "\\scenes\\";
    EXPECT_EQ(workingCopy.substr(0, scenesFolder.size()), scenesFolder);
    EXPECT_TRUE(workingCopy.ends_with("zr_"));
    EXPECT_EQ(workingCopy.find('/'), std::string::npos);
}

TEST_F(ExportPhaseTest, EmptySetsStillGiveThePhaseStepsTheSceneAndTheLogs) {
    SceneSave::content() = "FrameRange 1 1 1\n";
    exportWith(savingHost);
    EXPECT_EQ(hostCalls(), (std::vector<std::string>{
                               "step 1 \"Exporting Image Files\" \"Processing\"",
                               "step 1 \"Exporting Object Files\" \"Processing\"",
                               "step 1 \"Exporting Scene File\" \"Processing\"",
                               "step 0 none \"Processing Line 0\"",
                               "step 1 \"Writing Log Files\" \"Processing\"",
                           }));
    EXPECT_EQ(filesUnder(exportDir()),
              (std::set<std::string>{"scenes/demo.zrs", "logs/mod_hist.log", "logs/plugins.log",
                                     "logs/err_info.log"}));
    EXPECT_EQ(job.errorCount(), 0);
}

// The working copy is reserved on disk before the host is asked, so a refusal must clean it up: a
// leftover ending in "zr_" would show in the file set. The logs come after the scene and must not
// depend on it.
TEST_F(ExportPhaseTest, RefusedSceneSaveIsShownAndTheLogsAreStillWritten) {
    exportWith(refusingHost);
    EXPECT_EQ(std::count(hostCalls().begin(), hostCalls().end(),
                         "error \"Unable to create temporary copy of scene\" none"),
              1);
    EXPECT_EQ(filesUnder(exportDir()),
              (std::set<std::string>{"logs/mod_hist.log", "logs/plugins.log", "logs/err_info.log"}))
        << "neither a scene file nor the reserved working copy is left";
    ASSERT_EQ(job.errorCount(), 1);
    // The entry names the exported scene the user is missing, not the working copy, which was an
    // internal step.
    EXPECT_EQ(job.errors[0].heading, "error writing file: ");
    EXPECT_EQ(job.errors[0].detail,
              exporter::toBackslashes(exporter::textOr(job.paths.modifiedScenePath)));
}

// Failing the first open of a name with the working copy's suffix stops the reservation itself.
// The host is then not asked to save at all, yet the user sees the same notice as for a refusal.
TEST_F(ExportPhaseTest, WorkingCopyThatCannotBeReservedIsARefusedSave) {
    const testsupport::ScopedSystemCallFault fault(testsupport::failingOn(
        platform::SystemCall::Open, std::string(platform::WORKING_COPY_SUFFIX), 1, EIO));
    exportWith(savingHost);
    EXPECT_TRUE(fault.fired());
    EXPECT_TRUE(SceneSave::paths().empty());
    EXPECT_EQ(std::count(hostCalls().begin(), hostCalls().end(),
                         "error \"Unable to create temporary copy of scene\" none"),
              1);
}

TEST_F(ExportPhaseTest, WorkingCopyThatCannotBeReadBackLeavesNoSceneAndSaysSo) {
    // Opened once to be reserved, then to be read back.
    const testsupport::ScopedSystemCallFault fault(testsupport::failingOn(
        platform::SystemCall::Open, std::string(platform::WORKING_COPY_SUFFIX), 2, EIO));
    exportWith(savingHost);
    EXPECT_TRUE(fault.fired());
    // The save did take place, which tells this case from a failed reservation. The std::ofstream
    // in SceneSave::write opens the file between the two counted opens and is not itself counted.
    EXPECT_EQ(SceneSave::paths().size(), 1u);
    EXPECT_EQ(std::count(hostCalls().begin(), hostCalls().end(),
                         "error \"Cannot open working copy of scene\" none"),
              1);
    EXPECT_EQ(
        filesUnder(exportDir()),
        (std::set<std::string>{"logs/mod_hist.log", "logs/plugins.log", "logs/err_info.log"}));
    // errorHeadings() joins the heading and the detail of an entry, so this one comparison checks
    // the number of errors, their kind and the path they name.
    EXPECT_EQ(errorHeadings(),
              std::vector<std::string>{"error writing file: " +
                                       exporter::toBackslashes(*job.paths.modifiedScenePath)});
}

// The first pixels are 24 bytes long and the second 6. A destination overwritten without being cut
// to its new length would keep 18 bytes of the first run, and the scene's comment line shrinks in
// the same way.
TEST_F(ExportPhaseTest, SecondRunOverwritesTheFirst) {
    listFile(FileKind::Image, "Images/sky.tga");
    for (const std::string pixels : {"first run, longer pixels", "second"}) {
        writeFile(content() / "Images" / "sky.tga", pixels);
        SceneSave::content() = "Comment " + pixels + "\n";
        exportWith(savingHost);
    }
    EXPECT_EQ(readFile(exportDir() / "images" / "sky.tga"), "second");
    EXPECT_EQ(readFile(exportDir() / "scenes" / "demo.zrs"), "Comment second\r\n");
}

// Source and destination are one file here, so a careless copy could empty the very file it reads.
// The second row spells the folder with ".." and ".", so comparing the two paths as text would not
// reveal that they meet.
TEST_F(ExportPhaseTest, FilesThatAreTheirOwnDestinationAreKept) {
    const struct {
        const char *label;
        std::filesystem::path exportDir;
    } cases[] = {
        {"export into the content folder", "content"},
        {"the same folder by another spelling", "content/../content/."},
    };
    // The scene names the files as they are spelt on disk, and the object's rewrite can be tried
    // in the Temp folder.
    SceneSave::content() = "LoadObject objects/car.dat\nBGImage images/sky.tga\n";
    std::filesystem::create_directories(root_ / "tmp");
    job.paths.tempDir = host(root_ / "tmp");
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        // The folders are in lower case, unlike in most tests, because the export writes to images
        // and objects: on a file system that tells case apart, Images/sky.tga would be another
        // file than its destination.
        writeFile(content() / "images" / "sky.tga", "sky pixels");
        writeFile(content() / "objects" / "car.dat", plainObject);
        // The rows share one job, so both sets are emptied before the files are listed again for
        // the new export folder.
        exporter::freeFileSet(job.plan.imageSet);
        exporter::freeFileSet(job.plan.objectSet);
        job.errors.clear();
        aimAt(root_ / row.exportDir, "");
        listFile(FileKind::Image, "images/sky.tga");
        listFile(FileKind::Object, "objects/car.dat");
        exportWith(savingHost);
        EXPECT_EQ(readFile(content() / "images" / "sky.tga"), "sky pixels");
        EXPECT_EQ(readFile(content() / "objects" / "car.dat"), plainObject);
        // Shows that the object was neither written a second time under a numbered name nor left
        // beside a temporary file.
        EXPECT_EQ(filesUnder(content() / "objects"), std::set<std::string>{"car.dat"});
        EXPECT_EQ(job.errorCount(), 0) << ::testing::PrintToString(errorHeadings());
    }
}

// The listed image exists and could be copied, so the flag alone is what stops the run. It stops
// before the first monitor step and before the host is asked for the scene, and the reason goes
// into the error list, not to the host.
TEST_F(ExportPhaseTest, NoExportDirectoryWritesNothingAndSaysSo) {
    writeFile(content() / "Images" / "sky.tga", "sky");
    listFile(FileKind::Image, "Images/sky.tga");
    job.paths.hasExportDir = 0;
    exportWith(savingHost);
    EXPECT_EQ(errorHeadings(),
              std::vector<std::string>{"no export content directory: Nothing was exported"});
    EXPECT_TRUE(SceneSave::paths().empty());
    EXPECT_TRUE(hostCalls().empty());
    EXPECT_FALSE(std::filesystem::exists(exportDir()));
}

// A folder the export writes into that leads out of the export folder stops the export before
// it writes anything, naming the folder; the monitor is never stepped.
TEST_F(ExportPhaseTest, AFolderLeadingOutOfTheExportFolderWritesNothingAndSaysWhich) {
    const std::filesystem::path outside = root_ / "outside";
    const struct {
        const char *label;
        std::string project;
        std::filesystem::path link; // relative to the export folder
    } cases[] = {
        {"scenes folder", "", "scenes"},
        {"objects folder", "", "objects"},
        {"images folder of the project", "proj", "images/proj"},
        {"logs folder", "", "logs"},
    };
    writeFile(content() / "Images" / "sky.tga", "sky pixels");
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        // Removing the export folder removes the last row's link but not what it points at, so the
        // outside folder is emptied by its own call.
        std::filesystem::remove_all(exportDir());
        std::filesystem::remove_all(outside);
        std::filesystem::create_directories(outside);
        // The parents of the link must exist, but the link's own name must still be free. For
        // "images/proj" this makes images and leaves proj to become the link, which checks a
        // folder one level below the top.
        std::filesystem::create_directories((exportDir() / row.link).parent_path());
        std::filesystem::create_directory_symlink(outside, exportDir() / row.link);
        hostCalls().clear();
        job.errors.clear();
        exporter::freeFileSet(job.plan.imageSet);
        aimAt(exportDir(), row.project);
        listFile(FileKind::Image, "Images/sky.tga");

        exportWith(savingHost);

        const std::string folder = exporter::toBackslashes(host(exportDir() / row.link));
        EXPECT_EQ(job.plan.folderLeadingOut, folder);
        // Comparing the whole list, not searching it, shows that the notice was the one call made
        // and that no step preceded it.
        EXPECT_EQ(hostCalls(),
                  std::vector<std::string>{"error \"" + std::string(FOLDER_LEADING_OUT_NOTICE) +
                                           "\" \"" + folder + "\""});
        EXPECT_TRUE(SceneSave::paths().empty());
        EXPECT_EQ(filesUnder(exportDir()), std::set<std::string>{});
        // The file set taken above does not look behind the link, so the folder it leads to is
        // checked directly.
        EXPECT_TRUE(std::filesystem::is_empty(outside));
        // The stop is told to the host as a notice and kept in folderLeadingOut; it is not entered
        // as an error.
        EXPECT_EQ(job.errorCount(), 0);
    }
}

// Exported into the content folder, an object is its own destination: it is left as it stands
// only when the rewrite, run for real, would write its very bytes; otherwise, or when that cannot
// be found out, the object is written to a numbered name, which the scene loads.
TEST_F(ExportPhaseTest, AnObjectIsLeftInPlaceOnlyWhenItsRewriteWritesItsVeryBytes) {
    using object_builder::objectFile;
    using object_builder::subChunk;
    using object_builder::surface;
    using object_builder::terminated;
    // Makes an object with a single surface whose image reference is the given text, so that rows
    // can differ in nothing but that spelling.
    const auto naming = [](std::string_view reference) {
        return objectFile({surface("Body", {subChunk("TIMG", terminated(reference))})});
    };
    // The rewrite spells references with backslashes. "images/sky.tga" would therefore come out
    // changed by one byte, so the object goes to 1_car.dat, while "images\\sky.tga" comes out the
    // same and car.dat is kept. The lost image also leads to a numbered name, together with an
    // error. Without a Temp folder the comparison is still made, so the last row ends like the
    // first.
    const struct {
        const char *label;
        std::string object;
        bool withTemp;
        std::string loaded; // the exported scene's line
        std::vector<std::string> errors;
    } cases[] = {
        {"no surface", plainObject, true, "LoadObject objects\\car.dat", {}},
        {"a surface naming an image with forward slashes",
         naming("images/sky.tga"),
         true,
         "LoadObject objects\\1_car.dat",
         {}},
        {"a surface naming it as the rewrite writes it",
         naming("images\\sky.tga"),
         true,
         "LoadObject objects\\car.dat",
         {}},
        {"a reference the export cannot relocate",
         naming("images/lost.tga"),
         true,
         "LoadObject objects\\1_car.dat",
         {"reference not relocated: images\\lost.tga"}},
        {"no Temp folder: the rewrite is made in memory",
         plainObject,
         false,
         "LoadObject objects\\car.dat",
         {}},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        // Export and content are the same folder here, so this also clears the last row's scene
        // and its 1_car.dat. If that file stayed, the number expected in the next row might no
        // longer be free.
        std::filesystem::remove_all(content());
        std::filesystem::create_directories(root_ / "tmp");
        writeFile(content() / "images" / "sky.tga", "sky pixels");
        writeFile(content() / "objects" / "car.dat", row.object);
        exporter::freeFileSet(job.plan.imageSet);
        exporter::freeFileSet(job.plan.objectSet);
        job.errors.clear();
        job.paths.tempDir = row.withTemp ? exporter::Text(host(root_ / "tmp")) : exporter::Text();
        aimAt(content(), "");
        SceneSave::content() = "LoadObject objects/car.dat\n";
        listFile(FileKind::Image, "images/sky.tga");
        listFile(FileKind::Object, "objects/car.dat");

        exportWith(savingHost);

        // Whichever name the scene loads, the user's own object must keep its bytes.
        EXPECT_EQ(readFile(content() / "objects" / "car.dat"), row.object);
        EXPECT_EQ(readFile(content() / "scenes" / "demo.zrs"), crlf(row.loaded + "\n"));
        EXPECT_EQ(errorHeadings(), row.errors);
        // A rewrite tried in the Temp folder must be removed again, whether or not it matched the
        // object.
        EXPECT_TRUE(std::filesystem::is_empty(root_ / "tmp"));
    }
}

// One destination fails in each row and the rest of the run must go on: exactly one error is
// entered, and the log written at the end already contains it. The scene's path is given with
// mixed slashes because the comparison converts it.
TEST_F(ExportPhaseTest, DestinationsThatCannotBeWrittenAreReported) {
    // Two chunks of a copy, so that its second write fails half-way.
    writeFile(content() / "Images" / "sky.tga",
              std::string(platform::COPY_CHUNK_SIZE + 10000, 'p'));
    writeFile(content() / "Objects" / "car.dat", plainObject);
    listFile(FileKind::Image, "Images/sky.tga");
    listFile(FileKind::Object, "Objects/car.dat");
    const std::filesystem::path image = exportDir() / "images" / "sky.tga";
    const std::filesystem::path object = exportDir() / "objects" / "car.dat";
    const std::filesystem::path scene = exportDir() / "scenes" / "demo.zrs";
    const std::string e = host(exportDir());
    const struct {
        const char *label;
        std::filesystem::path blocked; // a folder where the file should go
        int shortWrite;                // nth chunk of a copy written short, 0 for none
        std::string destination;
    } cases[] = {
        {"image cannot be created", image, 0, e + "\\images\\sky.tga"},
        {"image written short", {}, 2, e + "\\images\\sky.tga"},
        {"object cannot be created", object, 0, e + "\\objects\\car.dat"},
        {"scene cannot be created", scene, 0, e + "/scenes/demo.zrs"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        // Clears the folder that blocked the last row's destination as well as the files of its
        // run. The new blocking folder must therefore be made after this line.
        std::filesystem::remove_all(exportDir());
        job.errors.clear();
        hostCalls().clear();
        if (!row.blocked.empty()) {
            std::filesystem::create_directories(row.blocked);
        }
        // Optional, so that a fault is armed in the rows that ask for one and is lifted at the end
        // of the iteration, before the next row runs.
        std::optional<testsupport::ScopedSystemCallFault> fault;
        if (row.shortWrite > 0) {
            fault.emplace(testsupport::shortened(platform::SystemCall::CopyFileRange,
                                                 row.shortWrite, ENOSPC));
        }
        exportWith(savingHost);
        // A fault that did not fire would mean that the copy no longer makes that call, and the
        // row would then prove nothing.
        EXPECT_TRUE(!fault || fault->fired());
        ASSERT_EQ(job.errorCount(), 1);
        EXPECT_EQ(job.errors[0].heading, "error writing file: ");
        EXPECT_EQ(job.errors[0].detail, exporter::toBackslashes(row.destination));
        EXPECT_EQ(job.errors[0].advice, "Check free disk space and write permissions");
        EXPECT_NE(readFile(exportDir() / "logs" / "err_info.log").find("error writing file: "),
                  std::string::npos);
    }
}

// A source written to while the export reads it would land as a mix of two files: the write
// fails, an earlier export's file stays, and the entry says which source changed.
TEST_F(ExportPhaseTest, ASourceThatChangesWhileReadIsAFailedWrite) {
    // Two chunks of a copy, so that the source can change between them.
    const std::string pixels(platform::COPY_CHUNK_SIZE + 10000, 'p');
    // More than one buffer of the rewrite's reads, so that the object can change between two.
    const std::string points(100 << 10, '\x05');
    // The length is passed because the header contains zero bytes, at which a plain literal would
    // end. The header is 20 bytes and the points are 102400, which is 0x19000, the size given for
    // PNTS. The FORM size adds the 12 bytes between itself and the points: 0x1900c.
    const std::string object = std::string("FORM\0\x01\x90\x0cZROBPNTS\0\x01\x90\0", 20) + points;
    ASSERT_EQ(object.size(), 8u + 0x1900cu);
    const std::filesystem::path imageSource = content() / "Images" / "sky.tga";
    writeFile(imageSource, "earlier pixels");
    writeFile(content() / "Objects" / "car.dat", plainObject);
    listFile(FileKind::Image, "Images/sky.tga");
    listFile(FileKind::Object, "Objects/car.dat");
    const std::string e = host(exportDir());
    // Serves twice: as the expected detail of the image rows, and further down as the mark that
    // tells an image row from an object row.
    const std::string imageEntry = e +
                                   "\\images\\sky.tga (its source changed while it was "
                                   "copied: " +
                                   *job.paths.contentDir + "\\Images\\sky.tga)";
    // What happens to a source between two chunks of its copy or two buffers of its rewrite.
    enum class Change { None, ImageCut, ImageRewrittenKeepingTimes, ObjectRewrittenKeepingTimes };
    const struct {
        const char *label;
        // The read at which a source ends (the image's chunks are read by the kernel, and the
        // buffer then reads the same chunk; the object's buffers by the buffer alone), and the
        // read before which it changes; 0 for none.
        std::vector<testsupport::SystemCallFault> sourceEnd;
        platform::SystemCall changedBefore;
        int changedAt;
        // What the hook does to a source when it runs. It goes with changedAt: where that is 0 the
        // hook does not run, and changedBefore has no effect.
        Change betweenChunks;
        std::string detail;
        // Differs from the advice for a destination that cannot be written, because disk space and
        // permissions are not the cause here.
        std::string advice;
    } cases[] = {
        {"the image ends early",
         {testsupport::ending(platform::SystemCall::CopyFileRange, 2),
          testsupport::ending(platform::SystemCall::Pread, 1)},
         platform::SystemCall::CopyFileRange,
         0,
         Change::None,
         imageEntry,
         "Export again once nothing writes to the source"},
        {"the image is cut short",
         {},
         platform::SystemCall::CopyFileRange,
         2,
         Change::ImageCut,
         imageEntry,
         "Export again once nothing writes to the source"},
        // As dd conv=notrunc then touch -d leave it: the same size, the same modification time.
        {"the image is rewritten in place, its times put back",
         {},
         platform::SystemCall::CopyFileRange,
         2,
         Change::ImageRewrittenKeepingTimes,
         imageEntry,
         "Export again once nothing writes to the source"},
        // The kernel copies the image: the object's first buffer is the run's first read.
        {"the object ends early",
         {testsupport::ending(platform::SystemCall::Pread, 1)},
         platform::SystemCall::Pread,
         0,
         Change::None,
         e + "\\objects\\car.dat (its source changed while it was copied: " +
             *job.paths.contentDir + "\\Objects\\car.dat)",
         "Export again once nothing writes to the source"},
        {"the object is rewritten in place, its times put back",
         {},
         platform::SystemCall::Pread,
         2,
         Change::ObjectRewrittenKeepingTimes,
         e + "\\objects\\car.dat (its source changed while it was copied: " +
             *job.paths.contentDir + "\\Objects\\car.dat)",
         "Export again once nothing writes to the source"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        std::filesystem::remove_all(exportDir());
        writeFile(imageSource, "earlier pixels");
        writeFile(content() / "Objects" / "car.dat", plainObject);
        // This undisturbed run leaves the earlier export whose survival is checked below. The
        // faults and the hook are armed after it, so their call numbers count within the second
        // run.
        exportWith(savingHost);
        writeFile(imageSource, pixels);
        writeFile(content() / "Objects" / "car.dat", object);
        job.errors.clear();

        // Held by pointer, so that an armed fault stays at one address while the vector grows. The
        // faults stay armed until the iteration ends.
        std::vector<std::unique_ptr<testsupport::ScopedSystemCallFault>> faults;
        for (const testsupport::SystemCallFault &end : row.sourceEnd)
            faults.push_back(std::make_unique<testsupport::ScopedSystemCallFault>(end));
        // Before the image's second chunk, or the object's second buffer.
        int hookCalls = 0;
        const testsupport::ScopedSystemCallHook hook(row.changedBefore, row.changedAt, [&] {
            ++hookCalls;
            if (row.betweenChunks == Change::ImageCut) {
                std::filesystem::resize_file(imageSource, 100);
            } else if (row.betweenChunks == Change::ImageRewrittenKeepingTimes) {
                // The rewritten bytes lie in the first chunk, which is already copied. The rest of
                // the source reads as before, and its size and modification time are unchanged, so
                // a check of those two alone would accept a copy that no longer matches its
                // source.
                EXPECT_TRUE(testsupport::rewriteInPlaceKeepingTimes(imageSource, 0, "new"));
            } else if (row.betweenChunks == Change::ObjectRewrittenKeepingTimes) {
                // The first buffer, with the valid "FORM", has been read by now. The object is
                // thus accepted as one, and the change has to be noticed by other means than its
                // contents.
                EXPECT_TRUE(testsupport::rewriteInPlaceKeepingTimes(
                    content() / "Objects" / "car.dat", 0, "MROF"));
            }
        });
        exportWith(savingHost);

        for (const auto &fault : faults)
            EXPECT_TRUE(fault->fired());
        // Confirms that the change happened once where one was planned and not at all elsewhere;
        // an export that never reached the second read would otherwise pass unnoticed.
        EXPECT_EQ(hookCalls, row.changedAt > 0 ? 1 : 0);
        ASSERT_EQ(job.errorCount(), 1);
        EXPECT_EQ(job.errors[0].heading, "error writing file: ");
        EXPECT_EQ(job.errors[0].detail, row.detail);
        EXPECT_EQ(job.errors[0].advice, row.advice);
        // The file that failed keeps its earlier export and the other one gets its new contents,
        // so one changed source does not hold up the rest of the run.
        EXPECT_EQ(readFile(exportDir() / "images" / "sky.tga"),
                  row.detail == imageEntry ? "earlier pixels" : pixels);
        EXPECT_EQ(readFile(exportDir() / "objects" / "car.dat"),
                  row.detail == imageEntry ? object : plainObject);
        EXPECT_EQ(
            filesUnder(exportDir()),
            (std::set<std::string>{"images/sky.tga", "objects/car.dat", "scenes/demo.zrs",
                                   "logs/mod_hist.log", "logs/plugins.log", "logs/err_info.log"}))
            << "no temporary file";
    }
}

// A writer killed between naming a file and putting it in place leaves a hidden temporary file;
// the next export into the same folders removes it, at once when this host's writer left it, once
// it is old when another host's did. The plan alone, as `zrhost list` runs it, removes nothing.
TEST_F(ExportPhaseTest, AnExportRemovesTheTemporaryFilesOfEndedWritersFromItsFolders) {
    writeFile(content() / "Images" / "sky.tga", "sky pixels");
    listFile(FileKind::Image, "Images/sky.tga");
    // The name holds this host's name and the number of a process that has ended, which is how the
    // export can tell that no writer is still at work on the file.
    const std::string stale =
        ".zr-" + testsupport::hostName() + "-" + std::to_string(testsupport::endedProcessId());
    // Putting "other" before this host's name gives a name that cannot be equal to it. The process
    // number then says nothing here, and age is all there is to go by.
    const std::string otherHost =
        ".zr-other" + testsupport::hostName() + "-" + std::to_string(testsupport::endedProcessId());
    constexpr std::time_t ELEVEN_MINUTES = 11 * 60;
    // For this host's files age does not matter: the one of 60 seconds goes as well. For another
    // host's files it decides: 60 seconds is kept, eleven minutes is removed. The file directly in
    // the export content directory stays although it is old, since the clearing covers the folders
    // below it.
    const struct {
        const char *label;
        std::filesystem::path relative; // to the export content directory
        std::time_t age;
        bool removed;
    } cases[] = {
        {"images folder, which the plan lists", "images/" + stale + "-aaaaaa.part", ELEVEN_MINUTES,
         true},
        {"objects folder, empty set", "objects/" + stale + "-bbbbbb.part", ELEVEN_MINUTES, true},
        {"scenes folder", "scenes/" + stale + "-cccccc.part", ELEVEN_MINUTES, true},
        {"logs folder, which the plan does not list", "logs/" + stale + "-dddddd.part",
         ELEVEN_MINUTES, true},
        {"a young one", "images/" + stale + "-eeeeee.part", 60, true},
        {"the export content directory itself", stale + "-ffffff.part", ELEVEN_MINUTES, false},
        {"another host's old one", "images/" + otherHost + "-gggggg.part", ELEVEN_MINUTES, true},
        {"another host's young one", "images/" + otherHost + "-hhhhhh.part", 60, false},
        {"a scene's working copy a killed run left", "scenes/" + stale + "-iiiiiizr_", 60, true},
        {"another host's young working copy", "scenes/" + otherHost + "-jjjjjjzr_", 60, false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        writeFile(exportDir() / row.relative, "partial");
        ASSERT_TRUE(testsupport::setAge((exportDir() / row.relative).string(), row.age));
    }

    // Run without the export phase and with old files already in place, so a removal made while
    // planning would show here.
    exporter::settlePlan(job.plan, job.paths);
    for (const auto &row : cases) {
        SCOPED_TRACE(std::string("plan alone, ") + row.label);
        EXPECT_TRUE(std::filesystem::exists(exportDir() / row.relative));
    }

    exportWith(savingHost);
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(std::filesystem::exists(exportDir() / row.relative), !row.removed);
    }
    EXPECT_EQ(readFile(exportDir() / "images" / "sky.tga"), "sky pixels");
}

// Joined to a folder, the names "", "." and ".." give that folder or its parent instead of a file
// in it. Such an image is reported as not found, and such a scene as a failed write.
TEST_F(ExportPhaseTest, OddNamesNeverWriteOutsideTheirFolder) {
    const struct {
        const char *label;
        const char *imageReference;
        const char *sceneName;
        std::vector<std::string> headings;
    } cases[] = {
        {"empty image name", "Images/", "demo.zrs", {"file not found: "}},
        {"image named dot", "Images/.", "demo.zrs", {"file not found: "}},
        {"image named dot dot", "Images/..", "demo.zrs", {"file not found: "}},
        {"scene named dot dot", nullptr, "..", {"error writing file: "}},
    };
    // With the folder present the odd references do name something that exists. They are still not
    // found, because it is a folder and not a file.
    std::filesystem::create_directories(content() / "Images");
    SceneSave::content() = "FrameRange 1 1 1\n";
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        std::filesystem::remove_all(exportDir());
        exporter::freeFileSet(job.plan.imageSet);
        job.errors.clear();
        job.paths.modifiedSceneName = row.sceneName;
        aimAt(exportDir(), "");
        if (row.imageReference != nullptr) {
            listFile(FileKind::Image, row.imageReference);
        }
        exportWith(savingHost);
        std::set<std::string> files{"export/logs/mod_hist.log", "export/logs/plugins.log",
                                    "export/logs/err_info.log"};
        if (row.imageReference != nullptr) {
            files.insert("export/scenes/demo.zrs");
        }
        // Looks from the root and not from the export folder, so a file written beside or above
        // the export folder would show as well.
        EXPECT_EQ(filesUnder(root_), files);
        std::vector<std::string> headings;
        // Collects the headings without their details, which differ from row to row;
        // errorHeadings() would join the two.
        for (const exporter::ErrorEntry &entry : job.errors) {
            headings.push_back(entry.heading);
        }
        EXPECT_EQ(headings, row.headings);
    }
}

// Opening a FIFO to read waits for a writer, and /dev/zero has no end, so a source must be
// recognised as something other than a regular file before its contents are read.
TEST_F(ExportPhaseTest, SourcesThatAreNotRegularFilesAreNotFound) {
    std::filesystem::create_directories(content() / "Images");
    std::filesystem::create_directories(content() / "Objects");
    ASSERT_EQ(::mkfifo((content() / "Images" / "pipe.tga").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((content() / "Objects" / "pipe.dat").c_str(), 0600), 0);
    const struct {
        const char *label;
        FileKind kind;
        const char *reference;
        // Null for the device, whose reference is a full path: the error then names it as it was
        // given, without the content folder in front.
        const char *source; // as the error entry names it, after the content folder
    } cases[] = {
        {"FIFO as an image", FileKind::Image, "Images/pipe.tga", "\\Images\\pipe.tga"},
        {"device as an image", FileKind::Image, "C:\\dev\\zero", nullptr},
        {"FIFO as an object", FileKind::Object, "Objects/pipe.dat", "\\Objects\\pipe.dat"},
        {"device as an object", FileKind::Object, "C:\\dev\\zero", nullptr},
    };
    SceneSave::content() = "FrameRange 1 1 1\n";
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        std::filesystem::remove_all(exportDir());
        const std::string source =
            row.source != nullptr ? *job.paths.contentDir + row.source : "C:\\dev\\zero";
        // In a child bounded in time: a source that blocks or never ends must not hang.
        const std::optional<int> outcome = testsupport::runTimeBounded([&] {
            // What the child does to the job stays in the child. The file listed here is therefore
            // gone in the next row, no set has to be freed, and the result must come back as a
            // number.
            job.errors.clear();
            listFile(row.kind, row.reference);
            exportWith(savingHost);
            return errorHeadings() == std::vector<std::string>{"file not found: " + source} ? 1 : 0;
        });
        // An optional without a value, as from a run that was not finished in time, is not equal
        // to 1 and fails as well.
        EXPECT_EQ(outcome, 1) << "the only error is the source not found";
        EXPECT_EQ(filesUnder(exportDir() / "images"), std::set<std::string>{});
        EXPECT_EQ(filesUnder(exportDir() / "objects"), std::set<std::string>{});
    }
}

// Opening a link to write would change the file it points at, and opening a FIFO to write would
// wait for a reader. Replacing the name itself avoids both.
TEST_F(ExportPhaseTest, WhatADestinationNameHeldIsReplacedNeverWrittenThrough) {
    writeFile(content() / "Images" / "sky.tga", "sky pixels");
    writeFile(content() / "Objects" / "car.dat", plainObject);
    const std::filesystem::path image = exportDir() / "images" / "sky.tga";
    const std::filesystem::path object = exportDir() / "objects" / "car.dat";
    const std::filesystem::path outside = root_ / "outside";
    const struct {
        const char *label;
        std::filesystem::path destination;
        std::function<void(const std::filesystem::path &)> arrange;
    } cases[] = {
        {"image name a symlink to a file outside", image,
         [&](const auto &at) { std::filesystem::create_symlink(outside, at); }},
        {"object name a symlink to a file outside", object,
         [&](const auto &at) { std::filesystem::create_symlink(outside, at); }},
        {"image name a FIFO", image,
         [](const auto &at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
        {"object name a FIFO", object,
         [](const auto &at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
    };
    listFile(FileKind::Image, "Images/sky.tga");
    listFile(FileKind::Object, "Objects/car.dat");
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        std::filesystem::remove_all(exportDir());
        std::filesystem::create_directories(row.destination.parent_path());
        // Written anew in each row, so that damage done in one row cannot carry over into the
        // next.
        writeFile(outside, "the user's own file");
        row.arrange(row.destination);
        // The run is bounded because one that opened the FIFO would hang. The files are listed
        // once, before the loop, since the child works on its own copy of the job; the parent then
        // judges by what is on disk.
        const std::optional<int> errors = testsupport::runTimeBounded([&] {
            exportWith(savingHost);
            return job.errorCount();
        });
        EXPECT_EQ(errors, 0);
        EXPECT_EQ(readFile(outside), "the user's own file");
        // symlink_status does not follow links, so a link left in place fails here even if it
        // leads to a regular file.
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(image)));
        EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(object)));
        EXPECT_EQ(readFile(image), "sky pixels");
        EXPECT_EQ(readFile(object), plainObject);
    }
}

// Two hard links are two names of one file. A destination opened and cut to zero length would
// empty the source before it was read, although the two paths differ and neither is a link that
// could be followed.
TEST_F(ExportPhaseTest, ADestinationHardLinkedToItsSourceLeavesTheSourceIntact) {
    writeFile(content() / "Images" / "sky.tga", "sky pixels");
    writeFile(content() / "Objects" / "car.dat", plainObject);
    listFile(FileKind::Image, "Images/sky.tga");
    listFile(FileKind::Object, "Objects/car.dat");
    std::filesystem::create_directories(exportDir() / "images");
    std::filesystem::create_directories(exportDir() / "objects");
    std::filesystem::create_hard_link(content() / "Images" / "sky.tga",
                                      exportDir() / "images" / "sky.tga");
    std::filesystem::create_hard_link(content() / "Objects" / "car.dat",
                                      exportDir() / "objects" / "car.dat");
    exportWith(savingHost);
    EXPECT_EQ(job.errorCount(), 0);
    EXPECT_EQ(readFile(content() / "Images" / "sky.tga"), "sky pixels");
    EXPECT_EQ(readFile(content() / "Objects" / "car.dat"), plainObject);
    EXPECT_EQ(readFile(exportDir() / "images" / "sky.tga"), "sky pixels");
    EXPECT_EQ(readFile(exportDir() / "objects" / "car.dat"), plainObject);
}

TEST_F(ExportPhaseTest, ACopyFailedHalfWayLeavesTheEarlierExport) {
    SceneSave::content() = "BGImage Images/sky.tga\n";
    // Two full chunks and 5 bytes, so the copy takes three chunks and can fail with some of it
    // already written.
    const std::string earlier(2 * platform::COPY_CHUNK_SIZE + 5, 'e');
    writeFile(content() / "Images" / "sky.tga", earlier);
    listFile(FileKind::Image, "Images/sky.tga");
    exportWith(savingHost);
    ASSERT_EQ(job.errorCount(), 0);
    const std::set<std::string> exported = filesUnder(exportDir());

    // The new pixels have the same length as the old ones, so the sizes cannot tell the files
    // apart.
    writeFile(content() / "Images" / "sky.tga", std::string(earlier.size(), 'n'));
    {
        // The kernel declines, so that the buffer reads: a piece of the source and of the
        // earlier copy compared first, then the chunks.
        const testsupport::ScopedSystemCallFault buffered(
            testsupport::failing(platform::SystemCall::CopyFileRange, 1, EXDEV));
        // Reads 1 and 2 are the two pieces compared, read 3 is the first chunk and read 4 the
        // second. The copy therefore fails when one chunk has been written and two are still to
        // come.
        const testsupport::ScopedSystemCallFault fault(
            testsupport::failing(platform::SystemCall::Pread, 4, EIO));
        exportWith(savingHost);
        EXPECT_TRUE(buffered.fired());
        EXPECT_TRUE(fault.fired());
    }
    EXPECT_EQ(errorHeadings(), std::vector<std::string>{"error writing file: " + host(exportDir()) +
                                                        "\\images\\sky.tga"});
    EXPECT_EQ(readFile(exportDir() / "images" / "sky.tga"), earlier);
    // The same names as after the first run, so the half-written file is gone.
    EXPECT_EQ(filesUnder(exportDir()), exported) << "no temporary file is left";
}

TEST_F(ExportPhaseTest, ExportedFilesHaveThePermissionsOfAPlainCreate) {
    // umask can be read just by setting it, so it is set to 0 for a moment and put back at once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    writeFile(content() / "Images" / "sky.tga", "sky pixels");
    writeFile(content() / "Objects" / "car.dat", plainObject);
    // The source may only be read by its owner. An export that carried the source's mode over to
    // its copy would fail the check below.
    std::filesystem::permissions(content() / "Images" / "sky.tga",
                                 std::filesystem::perms::owner_read);
    listFile(FileKind::Image, "Images/sky.tga");
    listFile(FileKind::Object, "Objects/car.dat");
    exportWith(savingHost);
    const std::set<std::string> expected{"images/sky.tga",   "objects/car.dat",
                                         "scenes/demo.zrs",  "logs/mod_hist.log",
                                         "logs/plugins.log", "logs/err_info.log"};
    EXPECT_EQ(filesUnder(exportDir()), expected);
    for (const std::string &file : expected) {
        SCOPED_TRACE(file);
        struct stat info {};
        ASSERT_EQ(::stat((exportDir() / file).c_str(), &info), 0);
        // The mask 07777 drops the file type and keeps the permission bits. With a umask of 022
        // the expected mode is 0666 & ~022, that is 0644, for the logs and the scene as well as
        // for the copies.
        EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
    }
}

TEST(CopyFileTest, CopiesInBlocksAndTellsMissingSourceFromFailedDestination) {
    const testsupport::TempFolder folder;
    const std::filesystem::path dir = folder.native();
    // Three full chunks and 5 bytes, so a whole copy takes four rounds, the last one short.
    const std::string bytes(3 * platform::COPY_CHUNK_SIZE + 5, 'b');
    writeFile(dir / "source", bytes);
    const std::string source = platform::toHostPath((dir / "source").string());
    const std::string copy = platform::toHostPath((dir / "copy").string());
    const struct {
        const char *label;
        std::string source;
        std::string destination;
        exporter::CopyResult result;
        // Counts what was copied before the end, also on failure: with the second read failing,
        // exactly one chunk.
        std::uint64_t bytes;
        int failingRead; // 0: every read succeeds
    } cases[] = {
        {"source read fails half-way", source, copy, exporter::CopyResult::WriteFailed,
         platform::COPY_CHUNK_SIZE, 2},
        {"whole copy", source, copy, exporter::CopyResult::Copied, bytes.size(), 0},
        {"missing source", source + "x", copy + "2", exporter::CopyResult::SourceMissing, 0, 0},
        {"destination folder missing", source, copy + "/no/where",
         exporter::CopyResult::WriteFailed, 0, 0},
    };
    // The order of the rows matters. The failing read comes while "copy" does not exist yet, the
    // whole copy then makes it, and the last row uses it as if it were a folder, so nothing can be
    // created below it.
    for (const auto &row : cases) {
        SCOPED_TRACE(row.label);
        // The kernel declines, so that the buffer reads the chunks.
        std::optional<testsupport::ScopedSystemCallFault> buffered;
        std::optional<testsupport::ScopedSystemCallFault> fault;
        if (row.failingRead > 0) {
            buffered.emplace(testsupport::failing(platform::SystemCall::CopyFileRange, 1, EXDEV));
            fault.emplace(testsupport::failing(platform::SystemCall::Pread, row.failingRead, EIO));
        }
        const exporter::FileCopy result = exporter::copyFile(row.source, row.destination);
        EXPECT_EQ(result.result, row.result);
        EXPECT_EQ(result.bytesCopied, row.bytes);
        EXPECT_TRUE(!fault || fault->fired());
    }
    // Read after the last row, so it also shows that the failed copies that followed left the good
    // one alone.
    EXPECT_EQ(readFile(dir / "copy"), bytes);
    // A missing source is found out before the destination is made, so no empty file is left under
    // its name.
    EXPECT_FALSE(std::filesystem::exists(dir / "copy2"));
}

} // namespace
} // namespace writer_test
