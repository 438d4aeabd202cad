// What a run tells the host's report service, call by call, through the stand-in host, which
// records every call: a call per planned file in the order the export steps through them, one
// per error entry, one at the end; and that a host without the service sees the run exactly as
// before.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exporter/core/error_list.h"
#include "exporter/core/export_job.h"
#include "exporter/core/export_record.h"
#include "exporter/driver/driver.h"
#include "exporter/panel/export_panel.h"
#include "host/zr_report.h"
#include "standin/cli/console/host_console.h"
#include "standin/host/host.h"
#include "standin/toolkit/toolkit.h"
#include "tests/standin/object_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

using standin::UserAction;
using standin_test::imageSubChunk;
using standin_test::objectFile;
using standin_test::surface;

// Every regular file below a folder with its bytes.
std::map<std::string, std::string> treeOf(const std::filesystem::path &root) {
    std::map<std::string, std::string> files;
    if (!std::filesystem::exists(root)) {
        return files;
    }
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root)) {
        // The record of what the run wrote holds the files' times, which differ from run to run.
        const bool record = entry.path().filename() == exporter::EXPORT_RECORD_NAME;
        files[std::filesystem::relative(entry.path(), root).string()] =
            record                    ? "(record)"
            : entry.is_regular_file() ? testsupport::readFile(entry.path())
                                      : "(folder)";
    }
    return files;
}

// A scene with each kind of planned file: an object whose surface names an image, a null
// object, two images of one name (a clash), a sequence with its third frame missing and a
// missing image.
class ReportCallsTest : public ::testing::Test {
protected:
    ReportCallsTest() {
        for (const char *name : {"inst", "tmp", "out"}) {
            std::filesystem::create_directories(folder.native(name));
        }
        folder.write("content/objects/box.zob", box);
        folder.write("content/Images/wood.tga", "oak");
        folder.write("content/Textures/wood.tga", "pine!");
        folder.write("content/Images/sky001.tga", "sky 1");
        folder.write("content/Images/sky002.tga", "sky 2.");
        scene.name = "shot.zrs";
        scene.filename = folder.host("content/scenes/shot.zrs");
        scene.setFrameRange(1, 3);
        scene.addObject("objects/box.zob", {"Images/wood.tga"});
        scene.addNullObject("Pivot");
        scene.addImage("Textures/wood.tga");
        scene.addImage("Images/sky.tga (sequence)", "TextureImage");
        scene.addImage("Images/lost.tga");
    }

    // One confirmed run into out with a fresh host and toolkit; the host's report withheld when
    // asked. The host stays for the test to read.
    void run(bool withheld = false) {
        host.reset();
        toolkit.reset();
        toolkit.emplace();
        host.emplace();
        host->setPanelServices(toolkit->services());
        host->setDirectory(ZR_DIRECTORY_INSTALL, folder.host("inst"));
        host->setDirectory(ZR_DIRECTORY_TEMP, folder.host("tmp"));
        host->setDirectory(ZR_DIRECTORY_CONTENT, folder.host("content"));
        host->setScene(scene);
        if (withheld) {
            host->withhold(ZR_SERVICE_EXPORT_REPORT);
        }
        host->queueFileRequest(standin::FileRequestAnswer::choose(folder.host("out")));
        toolkit->script(exporter::EXPORT_PANEL_TITLE,
                        {UserAction::press(exporter::CHANGE_PATH_LABEL),
                         UserAction::type(exporter::PROJECT_NAME_LABEL, ""),
                         UserAction::confirm()});
        EXPECT_EQ(exporter::activateExporter(standin::ACTIVATION_VERSION, host->lookupFunction(),
                                             host->hostLocal(), nullptr),
                  0);
    }

    std::string in(const std::string &relative) const { return folder.host("content/" + relative); }
    std::string out(const std::string &relative) const { return folder.host("out/" + relative); }
    std::string bytesOut(const std::string &relative) const {
        return std::to_string(std::filesystem::file_size(folder.native("out/" + relative)));
    }

    // A planned file's call: its kind and outcome, the reference, the source relative to the
    // content folder, the destination relative to out, then the bytes and the rest.
    std::string file(const char *kind, const char *outcome, const char *reference,
                     const std::string &source, const std::string &destination,
                     const std::string &rest) const {
        return std::string("file(") + kind + ", " + outcome + ", \"" + reference + "\", \"" +
               in(source) + "\", \"" + out(destination) + "\", " + rest + ")";
    }

    std::string notFound(const std::string &image) const {
        return "error(3, 1, kept, \"file not found: \", \"" + in("Images\\" + image) + "\", \"" +
               out("images\\" + image) + "\")";
    }

    // The end of a run with errors, which wrote the scene and the logs: their sizes are those
    // of the files that landed.
    std::string endWithErrors() const {
        std::string end = "end(ended with errors, scene \"" + out("scenes\\shot.zrs") + "\" " +
                          bytesOut("scenes/shot.zrs");
        for (const char *log : {"mod_hist.log", "plugins.log", "err_info.log"}) {
            end += std::string(", ") + log + " \"" + out(std::string("logs\\") + log) + "\" " +
                   bytesOut(std::string("logs/") + log);
        }
        return end + ")";
    }

    testsupport::TempFolder folder;
    standin::Scene scene;
    std::optional<standin::Toolkit> toolkit;
    std::optional<standin::Host> host;
    // The object's bytes: its one reference is relocated to a path of the same length.
    const std::string box = objectFile(surface("Wood", imageSubChunk("TIMG", "Images/wood.tga")));
};

// The files in the order the export steps through them (the images, then the objects, each set
// in key order), the errors where the run makes them: the scan's first, a failed write's just
// before its file's call. The sequence's frames are named by its reference.
TEST_F(ReportCallsTest, ARunTellsEachFileEachErrorAndItsEnd) {
    const std::string pine = "Textures\\wood.tga";
    const std::string clash = "images\\1_wood.tga";
    const std::string lost =
        file("image", "not found", "Images/lost.tga", "Images\\lost.tga", "images\\lost.tga", "0");
    const std::string sky3 = file("sequence frame", "not found", "Images/sky.tga (sequence)",
                                  "Images\\sky003.tga", "images\\sky003.tga", "0");
    const std::string pivot = "file(object, null object, \"Pivot\", \"Pivot\", none, 0)";
    const auto record = [&](const char *state) {
        return "record(" + std::string(state) + ", \"" + out("logs\\.export-record") + "\")";
    };
    const auto sky = [&](const char *outcome, int frame, const char *bytes) {
        const std::string name = "sky00" + std::to_string(frame) + ".tga";
        return file("sequence frame", outcome, "Images/sky.tga (sequence)", "Images\\" + name,
                    "images\\" + name, bytes);
    };
    struct Case {
        const char *label;
        std::function<void()> before; // after a first run, when there is one
        std::function<std::vector<std::string>()> calls;
    };
    const Case cases[] = {
        {"a fresh export", nullptr,
         [&] {
             return std::vector<std::string>{notFound("sky003.tga"),
                                             notFound("lost.tga"),
                                             record("none"),
                                             file("image", "written", "Textures/wood.tga", pine,
                                                  clash, "5, renamed: name clash"),
                                             lost,
                                             sky("written", 1, "5"),
                                             sky("written", 2, "6"),
                                             sky3,
                                             file("image", "written", "Images/wood.tga",
                                                  "Images\\wood.tga", "images\\wood.tga", "3"),
                                             file("object", "written", "objects/box.zob",
                                                  "objects\\box.zob", "objects\\box.zob",
                                                  std::to_string(box.size())),
                                             pivot,
                                             endWithErrors()};
         }},
        {"an unchanged re-export", [] {},
         [&] {
             return std::vector<std::string>{notFound("sky003.tga"),
                                             notFound("lost.tga"),
                                             record("used"),
                                             file("image", "unchanged", "Textures/wood.tga", pine,
                                                  clash, "0, renamed: name clash"),
                                             lost,
                                             sky("unchanged", 1, "0"),
                                             sky("unchanged", 2, "0"),
                                             sky3,
                                             file("image", "unchanged", "Images/wood.tga",
                                                  "Images\\wood.tga", "images\\wood.tga", "0"),
                                             file("object", "unchanged", "objects/box.zob",
                                                  "objects\\box.zob", "objects\\box.zob", "0"),
                                             pivot,
                                             endWithErrors()};
         }},
        {"a folder in the way of an image",
         [this] {
             std::filesystem::remove(folder.native("out/images/1_wood.tga"));
             std::filesystem::create_directory(folder.native("out/images/1_wood.tga"));
         },
         [&] {
             return std::vector<std::string>{
                 notFound("sky003.tga"),
                 notFound("lost.tga"),
                 record("used"),
                 "error(3, 2, kept, \"error writing file: \", \"" + out(clash) +
                     "\", \"Check free disk space and write permissions\")",
                 file("image", "not written", "Textures/wood.tga", pine, clash,
                      "0, renamed: name clash, failed: land, Is a directory"),
                 lost,
                 sky("unchanged", 1, "0"),
                 sky("unchanged", 2, "0"),
                 sky3,
                 file("image", "unchanged", "Images/wood.tga", "Images\\wood.tga",
                      "images\\wood.tga", "0"),
                 file("object", "unchanged", "objects/box.zob", "objects\\box.zob",
                      "objects\\box.zob", "0"),
                 pivot,
                 endWithErrors()};
         }},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        std::filesystem::remove_all(folder.native("out"));
        std::filesystem::create_directory(folder.native("out"));
        if (row.before) {
            run();
            row.before();
        }
        run();
        EXPECT_EQ(host->reportTrace(), row.calls());
    }
}

// The run's own files that it cannot write are told as the planned ones are: the kind, where it
// failed and why; the end then does not name them.
TEST_F(ReportCallsTest, TheRunsOwnFilesThatFailAreToldWithTheirReason) {
    struct Case {
        const char *label;
        std::function<void()> arrange; // in an empty out, without a profile
        std::function<std::string()> call;
        std::string missingFromEnd; // the name the end no longer gives
    };
    const Case cases[] = {
        {"the host refuses to save the scene", [this] { host->setSceneSaveFails(true); },
         [this] {
             return "file(working copy, not written, none, none, \"" + host->sceneSaves().back() +
                    "\", 0, failed: write, the host did not save the scene)";
         },
         "scene \""},
        {"a file where the scenes folder goes", [this] { folder.write("out/scenes", "a file"); },
         [this] {
             return "file(working copy, not written, none, none, \"" + out("scenes") +
                    "\", 0, failed: create, Not a directory)";
         },
         "scene \""},
        {"a folder where mod_hist.log goes",
         [this] { std::filesystem::create_directories(folder.native("out/logs/mod_hist.log")); },
         [this] {
             return "file(log, not written, none, none, \"" + out("logs\\mod_hist.log") +
                    "\", 0, failed: land, Is a directory)";
         },
         "mod_hist.log"},
        {"a folder where the profile goes",
         [this] { std::filesystem::create_directories(folder.native("inst/exporter.cfg")); },
         [this] {
             return "file(profile, not written, none, none, \"" + folder.host("inst") +
                    "\\exporter.cfg\", 0, failed: land, Is a directory)";
         },
         "(none)"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        std::filesystem::remove_all(folder.native("out"));
        std::filesystem::create_directory(folder.native("out"));
        std::filesystem::remove_all(folder.native("inst"));
        std::filesystem::create_directory(folder.native("inst"));
        // The host is made by the run: the arrangement that needs it is made on it afterwards,
        // and the run made again on that host.
        run();
        std::filesystem::remove_all(folder.native("out"));
        std::filesystem::create_directory(folder.native("out"));
        std::filesystem::remove(folder.native("inst/exporter.cfg"));
        row.arrange();
        const std::size_t before = host->reportCalls().size();
        host->queueFileRequest(standin::FileRequestAnswer::choose(folder.host("out")));
        toolkit->script(exporter::EXPORT_PANEL_TITLE,
                        {UserAction::press(exporter::CHANGE_PATH_LABEL),
                         UserAction::type(exporter::PROJECT_NAME_LABEL, ""),
                         UserAction::confirm()});
        exporter::activateExporter(standin::ACTIVATION_VERSION, host->lookupFunction(),
                                   host->hostLocal(), nullptr);
        const std::vector<std::string> all = host->reportTrace();
        const std::vector<std::string> trace(all.begin() + static_cast<std::ptrdiff_t>(before),
                                             all.end());
        EXPECT_EQ(std::count(trace.begin(), trace.end(), row.call()), 1)
            << ::testing::PrintToString(trace);
        ASSERT_FALSE(trace.empty());
        EXPECT_TRUE(trace.back().starts_with("end(ended with errors"));
        EXPECT_EQ(trace.back().find(row.missingFromEnd), std::string::npos) << trace.back();
    }
}

// A source the scan found that is gone by the time the export writes it leaves its destination
// unwritten: that is an error like any failed write (the run must not end "Processing
// Complete"), and its call says the read found no file.
TEST_F(ReportCallsTest, ASourceGoneBeforeItIsWrittenIsAFailedWrite) {
    struct Case {
        const char *label;
        const char *source;      // relative to the content folder
        const char *destination; // relative to out, with backslashes
        const char *call;        // the start of its file call
    };
    const Case cases[] = {
        {"an image", "Images/wood.tga", "images\\wood.tga",
         "file(image, not written, \"Images/wood.tga\""},
        {"an object", "objects/box.zob", "objects\\box.zob",
         "file(object, not written, \"objects/box.zob\""},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        run(); // the host and the toolkit for the run below
        std::filesystem::remove_all(folder.native("out"));
        folder.write(std::string("content/") + row.source, row.source);
        // The scan steps its monitor four times; the export phase's first step comes before
        // anything is written.
        int steps = 0;
        zrhost::HostConsole::Settings console;
        console.betweenEntries = [&] {
            if (++steps == 5) {
                std::filesystem::remove(folder.native(std::string("content/") + row.source));
            }
        };
        const zrhost::HostConsole hostConsole(*host, std::move(console));
        const std::size_t before = host->reportCalls().size();
        host->queueFileRequest(standin::FileRequestAnswer::choose(folder.host("out")));
        toolkit->script(exporter::EXPORT_PANEL_TITLE,
                        {UserAction::press(exporter::CHANGE_PATH_LABEL),
                         UserAction::type(exporter::PROJECT_NAME_LABEL, ""),
                         UserAction::confirm()});
        exporter::activateExporter(standin::ACTIVATION_VERSION, host->lookupFunction(),
                                   host->hostLocal(), nullptr);

        const std::vector<std::string> all = host->reportTrace();
        const std::vector<std::string> trace(all.begin() + static_cast<std::ptrdiff_t>(before),
                                             all.end());
        const std::string error = "error(3, 2, kept, \"error writing file: \", \"" +
                                  out(row.destination) +
                                  "\", \"Check free disk space and write permissions\")";
        const auto erred = std::find(trace.begin(), trace.end(), error);
        ASSERT_NE(erred, trace.end()) << ::testing::PrintToString(trace);
        ASSERT_NE(erred + 1, trace.end());
        EXPECT_TRUE(erred[1].starts_with(row.call)) << erred[1];
        EXPECT_TRUE(erred[1].ends_with(", 0, failed: read, No such file or directory)"))
            << erred[1];
        std::string written = std::string("out/") + row.destination;
        std::replace(written.begin(), written.end(), '\\', '/');
        EXPECT_FALSE(folder.exists(written));
    }
}

// What a run makes of a host, the report's calls aside.
struct HostSide {
    std::vector<std::string> lookups;
    std::vector<standin::Message> messages;
    std::vector<standin::MonitorCall> monitorCalls;
    std::vector<std::string> toolkitCalls;
    std::vector<standin::FileRequestCall> fileRequests;
    std::vector<std::string> sceneSaves; // the folder and the suffix: each name is unique
    std::map<std::string, std::string> tree;
    std::string profile;
};

// A host without the report (as the real host is) sees one lookup more and nothing else: the
// same notices, monitor steps, panel calls, requests and saves, and the same files written.
TEST_F(ReportCallsTest, AHostWithoutTheReportSeesTheRunAsBefore) {
    const auto sideOf = [this] {
        HostSide side{host->lookups(),
                      host->messages(),
                      host->monitorCalls(),
                      toolkit->callLines(),
                      host->fileRequests(),
                      {},
                      treeOf(folder.native("out")),
                      folder.read("inst/exporter.cfg")};
        for (const std::string &save : host->sceneSaves()) {
            const std::size_t name = save.rfind('\\') + 1;
            // A working copy's name is unique to each run; its folder and suffix are not.
            side.sceneSaves.push_back(save.substr(0, name) +
                                      (save.ends_with("zr_") ? "*zr_" : save.substr(name)));
        }
        return side;
    };
    struct Case {
        const char *label;
        std::function<void()> arrange; // before both runs, in an empty out
    };
    const Case cases[] = {
        {"a fresh export", [] {}},
        {"a folder in the way of an image",
         [this] { std::filesystem::create_directories(folder.native("out/images/1_wood.tga")); }},
    };
    // Each run starts from the same folders: an empty out, no profile.
    const auto startOver = [&](const Case &row) {
        std::filesystem::remove_all(folder.native("out"));
        std::filesystem::create_directory(folder.native("out"));
        std::filesystem::remove(folder.native("inst/exporter.cfg"));
        row.arrange();
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        startOver(row);
        run();
        const HostSide served = sideOf();
        ASSERT_FALSE(host->reportCalls().empty()) << "the served run reported nothing";

        startOver(row);
        run(true);
        const HostSide withheld = sideOf();
        EXPECT_TRUE(host->reportCalls().empty());

        std::vector<std::string> lookups = withheld.lookups;
        EXPECT_EQ(std::count(lookups.begin(), lookups.end(), ZR_SERVICE_EXPORT_REPORT), 1);
        EXPECT_EQ(lookups, served.lookups);
        EXPECT_EQ(withheld.messages, served.messages);
        EXPECT_EQ(withheld.monitorCalls, served.monitorCalls);
        EXPECT_EQ(withheld.toolkitCalls, served.toolkitCalls);
        EXPECT_EQ(withheld.fileRequests, served.fileRequests);
        EXPECT_EQ(withheld.sceneSaves, served.sceneSaves);
        EXPECT_EQ(withheld.tree, served.tree);
        EXPECT_EQ(withheld.profile, served.profile);
    }
}

// A record that another plug-in might answer to the report's name: each of its calls is
// counted, none may come.
int foreignCalls = 0;
void foreignFile(void *, const ZrReportedFile *) { ++foreignCalls; }
void foreignError(void *, const ZrReportedError *) { ++foreignCalls; }
void foreignEnd(void *, const ZrReportedEnd *) { ++foreignCalls; }
ExportReportServices foreignRecord{};

// The stand-in host's answers, but the foreign record for the report's name.
void *lookupWithForeignReport(const char *name, std::int32_t useMode) {
    if (std::string_view(name) == ZR_SERVICE_EXPORT_REPORT) {
        return &foreignRecord;
    }
    return standin::Host::current()->lookupFunction()(name, useMode);
}

// A host hands an unknown name to its global plug-ins: a record that is not exactly this
// service's (magic, version and size) is never called, and the run goes on as without one.
TEST_F(ReportCallsTest, ARecordThatIsNotTheReportIsNeverCalled) {
    const ExportReportServices genuine{ZR_EXPORT_REPORT_MAGIC,
                                       ZR_EXPORT_REPORT_VERSION,
                                       sizeof(ExportReportServices),
                                       nullptr,
                                       foreignFile,
                                       foreignError,
                                       foreignEnd,
                                       nullptr,
                                       0};
    struct Case {
        const char *label;
        std::function<void(ExportReportServices &)> change;
        bool called;
    };
    const Case cases[] = {
        {"the report itself", [](ExportReportServices &) {}, true},
        {"another magic", [](ExportReportServices &r) { r.magic = 0x04121994u; }, false},
        {"another version", [](ExportReportServices &r) { ++r.version; }, false},
        {"another size", [](ExportReportServices &r) { r.size -= sizeof(void *); }, false},
        {"a record of zeros", [](ExportReportServices &r) { r = {}; }, false},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        foreignRecord = genuine;
        row.change(foreignRecord);
        foreignCalls = 0;
        run();
        // The same run once more, now through a lookup that answers the foreign record.
        std::filesystem::remove_all(folder.native("out"));
        host->queueFileRequest(standin::FileRequestAnswer::choose(folder.host("out")));
        toolkit->script(exporter::EXPORT_PANEL_TITLE,
                        {UserAction::press(exporter::CHANGE_PATH_LABEL),
                         UserAction::type(exporter::PROJECT_NAME_LABEL, ""),
                         UserAction::confirm()});
        const std::size_t messagesBefore = host->messages().size();
        EXPECT_EQ(exporter::activateExporter(standin::ACTIVATION_VERSION, lookupWithForeignReport,
                                             host->hostLocal(), nullptr),
                  0);
        EXPECT_EQ(foreignCalls > 0, row.called) << foreignCalls;
        EXPECT_EQ(host->messages().size(), messagesBefore + 1) << "the run ended with its notice";
        EXPECT_TRUE(folder.exists("out/scenes/shot.zrs"));
    }
}

} // namespace
