// Whole export runs through the stand-in host and its headless toolkit: the logic called
// directly, and once the loaded exporter.p.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "exporter/core/export_job.h"
#include "exporter/core/job_preparation.h"
#include "exporter/core/module_state.h"
#include "exporter/driver/driver.h"
#include "exporter/panel/export_panel.h"
#include "standin/cli/console/host_console.h"
#include "standin/host/host.h"
#include "standin/toolkit/toolkit.h"
#include "tests/support/temp_folder.h"

namespace {

using standin::Message;
using standin::UserAction;

// The scripted user picks a control by its label, so these have to match the panel's labels.
constexpr const char *CHANGE_LABEL = "Change Export Content Path";
constexpr const char *PROJECT_LABEL = "Project Name (leave blank for none)";

const Message COMPLETE = Message::info("Processing Complete");
const Message FAILED = Message::error("An error (or errors) occurred during execution",
                                      "Please check err_info.log for additional information");

// The services in the order a run asks for them. The first five are checked one at a time and the
// remaining seven as a group, which is why MissingServiceEndsTheRunWithItsMessage splits the list
// at index 5.
const std::vector<std::string> PREPARATION_LOOKUPS = {
    "Scenist_Monitor", "Info Messages",  "ZRPanelServices", "Directory Info",
    "File Request",    "ZR Scene Info",  "ZR Item Info",    "ZR Object Info",
    "ZR Image List",   "ZR Camera Info", "ZR Bone Info",    "ZR Light Info"};

// The monitor calls of a run without the steps, which the scan and the export phase make.
std::vector<std::string> monitorCallsBesideSteps(const standin::Host &host) {
    std::vector<std::string> lines;
    for (const standin::MonitorCall &call : host.monitorCalls()) {
        if (call.kind != standin::MonitorCall::Kind::Step) {
            // The monitor number in front keeps the two monitors of a run apart, as in "1 close()"
            // and "2 close()".
            lines.push_back(std::to_string(call.monitor) + " " + standin::describe(call));
        }
    }
    return lines;
}

// Gives six lines: the open, four settings and the close. The first setting differs between the
// listing and the export monitor, so the caller passes it. Two monitors make the 12 lines that
// several tests count, with the second monitor starting at index 6.
std::vector<std::string> monitorLines(int monitor, std::int32_t total, const char *title,
                                      const std::string &firstSetting) {
    const std::string m = std::to_string(monitor) + " ";
    return {m + "open(" + std::to_string(total) + ", -1, -1, 0, \"" + title +
                "\", \"Initialization\", \"Processing\")",
            m + firstSetting,
            m + "setting(1, 0, 0, 128)",
            m + "setting(2, 255, 0, 0)",
            m + "setting(3, 0, 0, 255)",
            m + "close()"};
}

// Throws whatever is asked for, so the exception starts at the first lookup the activation makes.
void *throwingLookup(const char *, std::int32_t) { throw std::runtime_error("lookup failed"); }

// A console whose every write fails and throws, so every notice and monitor the host serves
// throws inside the host.
class FailingBuffer : public std::streambuf {
protected:
    // No put area is set up, so written characters end up here. The eof makes the stream set
    // badbit, which throws once the stream's exceptions mask includes it.
    int_type overflow(int_type) override { return traits_type::eof(); }
};

// Gives a test its own folders, a scene of frames 1 to 3 and a running host with its toolkit.
// Panel scripts, requester answers and changes to the host have to be in place before activate(),
// because that call carries the whole run through to its end.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char *name : {"inst", "tmp", "content", "out", "scenes"}) {
            std::filesystem::create_directory(folder_.native() / name);
        }
        scene_.name = "shot.zrs";
        scene_.filename = folder_.host("scenes/shot.zrs");
        scene_.setFrameRange(1, 3);
        startHost();
    }

    // A fresh host and toolkit (one of each may live at a time) serving the folders and the
    // scene.
    void startHost() {
        // The host goes first because it has been given the toolkit's services, and the toolkit is
        // built first so that those services exist when they are handed over. A restart begins
        // with empty records of messages, lookups and monitor calls, but the folders stay,
        // including a profile saved by an earlier run.
        host.reset();
        toolkit.reset();
        toolkit.emplace();
        host.emplace();
        host->setPanelServices(toolkit->services());
        host->setDirectory("Install", folder_.host("inst"));
        host->setDirectory("Temp", folder_.host("tmp"));
        host->setDirectory("Content", folder_.host("content"));
        // Tests that add objects or images to scene_ after SetUp call setScene again.
        host->setScene(scene_);
    }

    // The user picks the out folder, clears the project name and confirms.
    void scriptConfirmedPanel() {
        // The answer is queued for the requester that the press opens. The name is cleared because
        // the field starts as change_me, and a project name adds a folder level: without one the
        // scene goes to out/scenes and the log to out/logs.
        host->queueFileRequest(standin::FileRequestAnswer::choose(folder_.host("out")));
        toolkit->script(exporter::EXPORT_PANEL_TITLE,
                        {UserAction::press(CHANGE_LABEL), UserAction::type(PROJECT_LABEL, ""),
                         UserAction::confirm()});
    }

    std::int32_t activate() {
        return exporter::activateExporter(standin::ACTIVATION_VERSION, host->lookupFunction(),
                                          host->hostLocal(), nullptr);
    }

    std::string profile() const { return folder_.read("inst/exporter.cfg"); }

    // Members are destroyed in reverse order, so the host goes before the toolkit, as in
    // startHost, and the folder outlives both.
    testsupport::TempFolder folder_;
    standin::Scene scene_;
    std::optional<standin::Toolkit> toolkit;
    std::optional<standin::Host> host;
};

TEST_F(DriverTest, MissingServiceEndsTheRunWithItsMessage) {
    // The seven scene services share one message, so it does not tell which of them is missing.
    const Message sceneMessage =
        Message::error("Unable to allocate:", "Scene Information Routines");
    struct Case {
        const char *service;
        std::vector<Message> messages;
    };
    // The first two rows expect silence. The monitor is looked up before the message service, so
    // when it is missing there is nothing to show a message with yet.
    const std::vector<Case> cases = {
        {ZR_SERVICE_MONITOR, {}},
        {ZR_SERVICE_MESSAGES, {}},
        {ZR_SERVICE_PANELS,
         {Message::error("Unable to activate ZRPanelServices",
                         "What information should be put here?")}},
        {ZR_SERVICE_DIRECTORY,
         {Message::error("Unable to allocate:", "Directory Information global functions")}},
        {ZR_SERVICE_FILE_REQUEST, {Message::error("Unable to allocate:", "File Dialog Routines")}},
        {ZR_SERVICE_SCENE, {sceneMessage}},
        {ZR_SERVICE_ITEMS, {sceneMessage}},
        {ZR_SERVICE_OBJECTS, {sceneMessage}},
        {ZR_SERVICE_IMAGES, {sceneMessage}},
        {ZR_SERVICE_CAMERAS, {sceneMessage}},
        {ZR_SERVICE_BONES, {sceneMessage}},
        {ZR_SERVICE_LIGHTS, {sceneMessage}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.service);
        startHost();
        host->withhold(row.service);
        EXPECT_EQ(activate(), 0);
        EXPECT_EQ(host->messages(), row.messages);
        EXPECT_EQ(toolkit->panelCount(), 0u);
        EXPECT_TRUE(host->monitorCalls().empty());
        // Lookups stop at the first missing service, but the scene services go as a group.
        const auto position =
            std::find(PREPARATION_LOOKUPS.begin(), PREPARATION_LOOKUPS.end(), row.service);
        // A missing "Directory Info", at index 3, leaves four lookups, its own included. A missing
        // "ZR Image List", at index 8, still leaves all twelve.
        const auto end =
            position < PREPARATION_LOOKUPS.begin() + 5 ? position + 1 : PREPARATION_LOOKUPS.end();
        EXPECT_EQ(host->lookups(), std::vector<std::string>(PREPARATION_LOOKUPS.begin(), end));
    }
    EXPECT_FALSE(folder_.exists("inst/exporter.cfg"));
}

TEST_F(DriverTest, NoSceneAbortsBeforeTheProfileAndThePanel) {
    folder_.write("inst/exporter.cfg", "local_export,D:\\kept,noop\n");
    struct Case {
        const char *label;
        std::string filename;
    };
    // The last part of the path decides: (none), (unnamed) or nothing after the final separator
    // counts as no scene, whatever folder stands in front.
    const std::vector<Case> cases = {
        {"none", "(none)"},
        {"unnamed", "(unnamed)"},
        {"empty file name", "Z:\\scenes\\"},
        {"none in a folder", "Z:\\scenes\\(none)"},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        startHost();
        standin::Scene scene;
        // The scene does have a name, so the abort can come from the file name alone.
        scene.name = "x";
        scene.filename = row.filename;
        host->setScene(scene);
        EXPECT_EQ(activate(), 0);
        EXPECT_EQ(
            host->messages(),
            (std::vector<Message>{Message::error("Abort", "Scene not loaded or not detected")}));
        EXPECT_EQ(toolkit->panelCount(), 0u);
        // The profile would have marked its directory as chosen.
        EXPECT_EQ(exporter::moduleState().chosenBefore, 0);
    }
    // The saver ends its lines with CR LF, so these bytes with their bare LF also show that the
    // profile was not rewritten.
    EXPECT_EQ(profile(), "local_export,D:\\kept,noop\n");
}

TEST_F(DriverTest, PreparationFillsTheJobFromTheHost) {
    exporter::ExportJob job;
    // Remains of an earlier use. Preparation has to clear them, which the checks for no project
    // name and an error count of 0 confirm.
    job.choices.projectName = "left over";
    job.errors.push_back({});
    ASSERT_EQ(exporter::prepareExportJob(host->lookupFunction(), job), 1);
    EXPECT_EQ(job.run.panelServices, toolkit->services());
    EXPECT_NE(job.run.monitorServices, nullptr);
    EXPECT_EQ(job.paths.sceneName, "shot.zrs");
    EXPECT_EQ(job.paths.modifiedSceneName, "shot.zrs");
    EXPECT_EQ(job.frames.firstFrame, 1);
    EXPECT_EQ(job.frames.lastFrame, 3);
    EXPECT_EQ(job.frames.frameStep, 1);
    EXPECT_EQ(job.paths.installDir, folder_.host("inst"));
    EXPECT_EQ(job.paths.contentDir, folder_.host("content"));
    EXPECT_EQ(job.paths.tempDir, folder_.host("tmp"));
    // There is no profile in inst, so the export directory falls back to the Temp folder. That
    // does not count as a choice by the user, and hasExportDir stays 0.
    EXPECT_EQ(job.choices.localExportDir, folder_.host("tmp"));
    EXPECT_EQ(job.choices.exportDirEdit, folder_.host("tmp"));
    // change_me is just the text the edit field starts with; the project name itself has no value
    // until the panel has run.
    EXPECT_EQ(job.choices.projectNameEdit, "change_me");
    EXPECT_EQ(job.paths.profilePath, folder_.host("inst") + "/exporter.cfg");
    EXPECT_FALSE(job.choices.projectName);
    EXPECT_EQ(job.errorCount(), 0);
    EXPECT_EQ(job.choices.profileVersion, 1);
    EXPECT_EQ(job.choices.port, 21);
    EXPECT_EQ(job.choices.portEdit, 0);
    EXPECT_EQ(job.run.totalSteps, 1);
    EXPECT_EQ(job.paths.hasExportDir, 0);
    // Release also empties the job's texts, so anything a test wants from them has to be read
    // before this call.
    EXPECT_EQ(exporter::releaseExportJob(job), 1);
    EXPECT_FALSE(job.paths.sceneName);
}

TEST_F(DriverTest, ConfirmedRunOfAnEmptySceneRunsBothMonitors) {
    scriptConfirmedPanel();
    EXPECT_EQ(activate(), 0);
    EXPECT_EQ(host->messages(), std::vector<Message>{COMPLETE});

    // Both totals are 4 for a scene without images or objects. This is the base to which the
    // export monitor adds its files.
    std::vector<std::string> expected =
        monitorLines(1, 4, "Generating File List", "setting(0, 45, 55, 0)");
    const auto exportMonitor = monitorLines(2, 4, "Scene File Export", "setting(0, 0, 0, 0)");
    expected.insert(expected.end(), exportMonitor.begin(), exportMonitor.end());
    EXPECT_EQ(monitorCallsBesideSteps(*host), expected);
    // The phases after preparation may look up more, so the comparison stops after the twelve.
    EXPECT_EQ(std::vector<std::string>(host->lookups().begin(), host->lookups().begin() + 12),
              PREPARATION_LOOKUPS);

    const std::string out = platform::toHostPath((folder_.native() / "out").string());
    // With the project name cleared there is no project line. LoadedModuleRunsTheExport shows the
    // same profile with one.
    EXPECT_EQ(profile(), "version,2,noop\r\nversion,1,noop\r\nlocal_export," + out + ",noop\r\n");
}

TEST_F(DriverTest, ExportMonitorCountsImagesAndObjects) {
    scene_.addObject("Objects/a.zro");
    scene_.addObject("Objects/b.zro");
    scene_.addImage("Images/a.tga");
    scene_.addImage("Images/b.tga");
    scene_.addImage("Images/c.tga");
    host->setScene(scene_);
    scriptConfirmedPanel();
    EXPECT_EQ(activate(), 0);
    // Every file is missing: the run goes through and ends with the error notice.
    EXPECT_EQ(host->messages(), std::vector<Message>{FAILED});
    const std::vector<std::string> calls = monitorCallsBesideSteps(*host);
    // Six calls for each of the two monitors. The size has to be certain before the iterator
    // arithmetic below skips the listing monitor's six.
    ASSERT_EQ(calls.size(), 12u);
    // The total of 9 is the base of 4 plus three images and two objects.
    EXPECT_EQ(std::vector<std::string>(calls.begin() + 6, calls.end()),
              monitorLines(2, 9, "Scene File Export", "setting(0, 0, 0, 0)"));
}

// The host's bar leaves the exporter's phase steps out of its file count: every image and
// object is a file, the listing monitor counts none.
TEST_F(DriverTest, TheHostsBarCountsOnlyTheFilesTheExportSteps) {
    scene_.addObject("Objects/a.zro");
    scene_.addObject("Objects/b.zro");
    scene_.addImage("Images/a.tga");
    scene_.addImage("Images/b.tga");
    scene_.addImage("Images/c.tga");
    host->setScene(scene_);
    std::ostringstream console;
    zrhost::HostConsole::Settings settings;
    settings.out = &console;
    settings.errors = &console;
    // On a terminal the bar is redrawn in place with a carriage return and an erase sequence,
    // which the search below looks for.
    settings.terminal = true;
    settings.columns = 200;
    // Has to exist before the run to see its monitors. It writes to the console stream, so that is
    // declared earlier and outlives it.
    const zrhost::HostConsole hostConsole(*host, std::move(settings));
    scriptConfirmedPanel();
    EXPECT_EQ(activate(), 0);
    // Each monitor's closing draw ends its line.
    std::vector<std::string> closing;
    std::istringstream lines(console.str());
    for (std::string line; std::getline(lines, line);) {
        // Redraws do not start a new line, so one line of output holds all the draws of a bar and
        // the last one is the closing draw. The 4 skips the marker itself: carriage return,
        // escape, [ and K.
        if (const std::size_t redraw = line.rfind("\r\033[K"); redraw != std::string::npos) {
            closing.push_back(line.substr(redraw + 4));
        }
    }
    ASSERT_EQ(closing.size(), 2u) << console.str();
    EXPECT_TRUE(closing[0].starts_with("Generating File List [")) << closing[0];
    EXPECT_EQ(closing[0].find("files"), std::string::npos) << closing[0];
    EXPECT_TRUE(closing[1].starts_with("Scene File Export [")) << closing[1];
    // Three images and two objects make 5, although the monitor was opened with a total of 9; the
    // other 4 are the phase steps.
    EXPECT_NE(closing[1].find(" 5/5 files, "), std::string::npos) << closing[1];
}

TEST_F(DriverTest, CancelledPanelRecordsTheEntryAndEndsQuietly) {
    // A cancel counts as a wish to stop, so no notice appears and neither a profile nor an
    // exported file is written.
    toolkit->script(exporter::EXPORT_PANEL_TITLE, {UserAction::cancel()});
    EXPECT_EQ(activate(), 0);
    EXPECT_TRUE(host->messages().empty());
    EXPECT_TRUE(host->monitorCalls().empty());
    EXPECT_FALSE(folder_.exists("inst/exporter.cfg"));
    EXPECT_TRUE(std::filesystem::is_empty(folder_.native() / "out"));

    // Activation returns 0 for a cancel as for a finished run, and its job is out of reach. The
    // same cancel is therefore repeated phase by phase on a job of the test's own, where the
    // outcome and the recorded entry can be read.
    exporter::ExportJob job;
    toolkit->script(exporter::EXPORT_PANEL_TITLE, {UserAction::cancel()});
    ASSERT_EQ(exporter::prepareExportJob(host->lookupFunction(), job), 1);
    EXPECT_EQ(exporter::runExportPhases(host->lookupFunction(), host->hostLocal(), job),
              exporter::RunOutcome::PanelFailed);
    ASSERT_EQ(job.errorCount(), 1);
    EXPECT_EQ(job.errors[0].severity, 3);
    EXPECT_EQ(job.errors[0].category, 5);
    EXPECT_EQ(job.errors[0].heading, "internal processing error: ");
    EXPECT_EQ(job.errors[0].detail, "Error obtaining user input");
    EXPECT_EQ(job.errors[0].advice, "If problem persists, reinstall plugin, contact technical "
                                    "support, check for newer release.");
}

TEST_F(DriverTest, FirstRequesterOpensInTheProfilesDirectoryOfThisRunOnly) {
    const std::string out = folder_.host("out");
    struct Case {
        const char *label;
        std::optional<std::string> profile;
        std::string start;
        std::size_t displayed; // the content path shown when built, and again after a cancel
    };
    // The second run follows the first in the same process: what the first chose must not
    // carry over, so its cancelled requester leaves the display alone.
    const std::vector<Case> cases = {
        {"profile names a directory", "local_export," + out + ",noop\n", out, 2},
        {"next run without a profile", std::nullopt, folder_.host("tmp"), 1},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        // The first row confirms its panel, which saves a profile. Left in place, it would hand
        // its directory to the second row, which is meant to run without one.
        std::filesystem::remove(folder_.native() / "inst" / "exporter.cfg");
        if (row.profile) {
            folder_.write("inst/exporter.cfg", *row.profile);
        }
        startHost();
        // A cancelled requester still records the path it was opened with, and that path is what
        // the test is after.
        host->queueFileRequest(standin::FileRequestAnswer::cancel());
        toolkit->script(exporter::EXPORT_PANEL_TITLE,
                        {UserAction::press(CHANGE_LABEL), UserAction::confirm()});
        EXPECT_EQ(activate(), 0);
        ASSERT_EQ(host->fileRequests().size(), 1u);
        EXPECT_EQ(host->fileRequests()[0].path, row.start);
        EXPECT_EQ(host->fileRequests()[0].fullName, row.start);
        const std::size_t displayed =
            std::count_if(toolkit->calls().begin(), toolkit->calls().end(), [&](const auto &call) {
                return call.op == "setAttr" && call.code == CA_VALUE &&
                       toolkit->control(call.control).label == "Current Export Content Path";
            });
        EXPECT_EQ(displayed, row.displayed);
    }
}

TEST_F(DriverTest, PanelThatCannotBeBuiltEndsWithItsOwnMessage) {
    // A single control that cannot be added stops the panel. The user gets this message in place
    // of the notice about err_info.log, and the run ends before a monitor opens.
    toolkit->failAddControlLabelled("Help");
    EXPECT_EQ(activate(), 0);
    EXPECT_EQ(host->messages(),
              (std::vector<Message>{Message::error("Error during control creation", "120")}));
    EXPECT_TRUE(host->monitorCalls().empty());
}

// A project name that the profile would load back as other settings: the saver's own
// reproduction, 160 "a," that once pushed the line past what it escaped, then a setting.
std::string projectNameHoldingASetting() {
    // The pairs come to 320 characters, 160 of them commas that need escaping. The line break
    // after them would let the rest stand as a local_export line of its own if the name were
    // written out raw.
    std::string name;
    for (int i = 0; i < 160; ++i) {
        name += "a,";
    }
    return name + "\nlocal_export,Z:\\tmp\\EVIL";
}

TEST_F(DriverTest, UnwritableProfileIsReportedAndTheRunGoesOn) {
    // This folder is not created, so saving the profile fails while the export directory is still
    // usable. The failure becomes a log entry, and that entry is what turns the closing notice
    // into the error one.
    host->setDirectory("Install", folder_.host("missing"));
    scriptConfirmedPanel();
    EXPECT_EQ(activate(), 0);
    EXPECT_EQ(host->messages(), std::vector<Message>{FAILED});
    // Both monitors were opened and closed, so the failed save did not cut the run short.
    EXPECT_EQ(monitorCallsBesideSteps(*host).size(), 12u);
    const std::string log = folder_.read("out/logs/err_info.log");
    EXPECT_NE(log.find("error saving user profile: \r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(folder_.host("missing") + "/exporter.cfg\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Check read/write permissions. If problem persists delete file (will "
                       "reset defaults)"),
              std::string::npos);
}

// The entry names the profile by the path the run composed, the Install folder and the file
// name joined by a slash; the file is left as it was and the run goes on.
TEST_F(DriverTest, ProfileThatCannotBeSavedGetsItsEntryAndStaysAsItWas) {
    const std::string kept = "local_export," + folder_.host("out") + ",noop\r\n";
    struct Case {
        const char *label;
        const char *install;
        // What the profile holds before the run and must still hold after it. Without a value, no
        // file may exist afterwards either.
        std::optional<std::string> before;
        std::string project;
    };
    const std::vector<Case> cases = {
        {"the Install folder is missing", "missing", std::nullopt, ""},
        {"the project name would load as other settings", "inst", kept,
         projectNameHoldingASetting()},
        {"a project name too long for a line once its commas are escaped", "inst", kept,
         std::string(170, ',')},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        startHost();
        // Replaces the inst folder that startHost has just set, and must come before preparation,
        // which composes the profile path from it.
        host->setDirectory("Install", folder_.host(row.install));
        const std::string profileFile = std::string(row.install) + "/exporter.cfg";
        if (row.before) {
            folder_.write(profileFile, *row.before);
        }
        host->queueFileRequest(standin::FileRequestAnswer::choose(folder_.host("out")));
        toolkit->script(exporter::EXPORT_PANEL_TITLE,
                        {UserAction::press(CHANGE_LABEL),
                         UserAction::type(PROJECT_LABEL, row.project), UserAction::confirm()});
        exporter::ExportJob job;
        ASSERT_EQ(exporter::prepareExportJob(host->lookupFunction(), job), 1);
        // Run on the test's own job, because activation would return 0 and hide both the outcome
        // and the entries. Failed means that the phases ran with errors, unlike PanelFailed, where
        // they stopped at the panel.
        EXPECT_EQ(exporter::runExportPhases(host->lookupFunction(), host->hostLocal(), job),
                  exporter::RunOutcome::Failed);
        // Guards the indexing below. Later phases may add entries of their own, but the profile's
        // entry has to come first.
        ASSERT_GE(job.errorCount(), 1);
        EXPECT_EQ(job.errors[0].severity, 4);
        EXPECT_EQ(job.errors[0].category, 4);
        EXPECT_EQ(job.errors[0].heading, "error saving user profile: ");
        EXPECT_EQ(job.errors[0].detail, folder_.host(row.install) + "/exporter.cfg");
        EXPECT_EQ(job.errors[0].advice,
                  "Check read/write permissions. If problem persists delete file (will reset "
                  "defaults)");
        EXPECT_EQ(folder_.exists(profileFile), row.before.has_value());
        if (row.before) {
            EXPECT_EQ(folder_.read(profileFile), *row.before);
        }
        // Comes last because the checks above read texts that the job owns.
        exporter::releaseExportJob(job);
    }
}

// The next run starts from the profile the refused save left, not from a folder a project
// name smuggled in.
TEST_F(DriverTest, TheNextRunStartsInTheFolderTheProfileKept) {
    const std::string out = folder_.host("out");
    folder_.write("inst/exporter.cfg", "local_export," + out + ",noop\n");
    host->queueFileRequest(standin::FileRequestAnswer::choose(out));
    toolkit->script(exporter::EXPORT_PANEL_TITLE,
                    {UserAction::press(CHANGE_LABEL),
                     UserAction::type(PROJECT_LABEL, projectNameHoldingASetting()),
                     UserAction::confirm()});
    // The refused save does not show in the result, so the proof has to come from the next run.
    EXPECT_EQ(activate(), 0);

    // The new host starts without recorded file requests, so the count of 1 below belongs to the
    // second run alone.
    startHost();
    host->queueFileRequest(standin::FileRequestAnswer::cancel());
    // The press opens the requester, whose starting folder is checked below. Cancelling the panel
    // afterwards ends the run without an export.
    toolkit->script(exporter::EXPORT_PANEL_TITLE,
                    {UserAction::press(CHANGE_LABEL), UserAction::cancel()});
    EXPECT_EQ(activate(), 0);
    ASSERT_EQ(host->fileRequests().size(), 1u);
    EXPECT_EQ(host->fileRequests()[0].path, out);
}

TEST_F(DriverTest, LoadedModuleRunsTheExport) {
    host->queueFileRequest(standin::FileRequestAnswer::choose(folder_.host("out")));
    toolkit->script(exporter::EXPORT_PANEL_TITLE,
                    {UserAction::press(CHANGE_LABEL), UserAction::type(PROJECT_LABEL, "My Shot"),
                     UserAction::confirm()});
    std::string error;
    ASSERT_NE(host->loadModule(standin::modulePath("exporter.p"), &error), nullptr) << error;
    // Goes through the class and name the loaded module offers, where the other tests call the
    // activation function directly.
    EXPECT_EQ(host->activate("ScenistGeneric", "ZR_Exporter", host->hostLocal()), 0);
    EXPECT_EQ(host->messages(), std::vector<Message>{COMPLETE});
    EXPECT_EQ(monitorCallsBesideSteps(*host).size(), 12u);
    // The blank typed in "My Shot" becomes an underscore, both in this folder name and in the
    // project line of the profile.
    EXPECT_TRUE(folder_.exists("out/scenes/My_Shot/shot.zrs"));
    const std::string out = platform::toHostPath((folder_.native() / "out").string());
    EXPECT_EQ(profile(), "version,2,noop\r\nversion,1,noop\r\nlocal_export," + out +
                             ",noop\r\nproject,My_Shot,noop\r\n");
}

TEST_F(DriverTest, AnyExceptionEndsTheActivationWithZero) {
    // The exception must not leave the activation, since the caller is the host. It ends in the
    // same 0 as a normal run.
    EXPECT_EQ(exporter::activateExporter(standin::ACTIVATION_VERSION, throwingLookup,
                                         host->hostLocal(), nullptr),
              0);
}

// A host that throws while serving a monitor (as one that ran out of memory recording it
// did) answers as a host without the monitor would: the run goes on and ends.
TEST_F(DriverTest, AHostThatThrowsWhileServingDoesNotEndTheProcess) {
    FailingBuffer buffer;
    std::ostream console(&buffer);
    // Without this a failed write would just mark the stream as bad, and nothing would throw
    // inside the host.
    console.exceptions(std::ios::badbit);
    zrhost::HostConsole::Settings settings;
    settings.out = &console;
    settings.errors = &console;
    const zrhost::HostConsole hostConsole(*host, std::move(settings));
    scriptConfirmedPanel();
    std::string error;
    ASSERT_NE(host->loadModule(standin::modulePath("exporter.p"), &error), nullptr) << error;
    EXPECT_EQ(host->activate("ScenistGeneric", "ZR_Exporter", host->hostLocal()), 0);
    // No monitor was opened, so every step and close went to no monitor.
    EXPECT_FALSE(host->monitorCalls().empty());
    for (const standin::MonitorCall &call : host->monitorCalls()) {
        EXPECT_EQ(call.monitor, 0) << standin::describe(call);
    }
    EXPECT_TRUE(host->messages().empty());
    // Shows that the failing console really was written to; otherwise the test could pass without
    // a single throw.
    EXPECT_TRUE(console.bad());
    // The export does not depend on its monitors, so the scene is still written.
    EXPECT_TRUE(folder_.exists("out/scenes/shot.zrs"));
}

} // namespace
