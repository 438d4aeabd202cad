/*
 * Exercises the services a Host hands out by name, calling them through the returned pointers as a
 * module would, then reads back what the host recorded. Some services answer from state set
 * beforehand, such as directories and queued file request answers; messages and monitor calls go
 * the other way, into the host's records and, when a HostConsole is attached, onto its output
 * streams. Records keep call order, so the expected lists depend on the exact sequence of calls in
 * each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "standin/cli/console/host_console.h"
#include "standin/host/host.h"
#include "standin/toolkit/toolkit.h"

namespace {

using standin::FileRequestAnswer;
using standin::FileRequestCall;
using standin::Host;
using standin::Message;

const char *const kServiceNames[] = {
    "Info Messages",  "Scenist_Monitor", "Directory Info", "File Request",
    "ZR Scene Info",  "ZR Item Info",    "ZR Object Info", "ZR Image List",
    "ZR Camera Info", "ZR Bone Info",    "ZR Light Info",  "ZRPanelServices",
};

// Its address is what the tests compare, to tell this table from a toolkit's own.
const PanelServices kPanels{};

std::string testModule(const std::string &name) {
    return std::string(STANDIN_TEST_MODULES) + "/" + name;
}

TEST(Lookup, EveryServiceNameResolvesAndAWithheldOneResolvesToNone) {
    Host host;
    // The panel name resolves to null without a table or a live toolkit, so one is set before the
    // loop expects every name to resolve.
    host.setPanelServices(&kPanels);
    const GlobalLookup lookup = host.lookupFunction();
    for (const char *name : kServiceNames) {
        SCOPED_TRACE(name);
        EXPECT_NE(lookup(name, 0), nullptr);
        host.withhold(name);
        EXPECT_EQ(lookup(name, 0), nullptr);
        // Withholding one name must leave the others resolvable, so every other name is tried
        // while this one is gone.
        for (const char *other : kServiceNames) {
            if (std::strcmp(other, name) != 0) {
                EXPECT_NE(lookup(other, 0), nullptr) << other;
            }
        }
        // Restored before the next round, which again expects all the other names to resolve.
        host.restore(name);
        EXPECT_NE(lookup(name, 0), nullptr);
    }
    EXPECT_EQ(lookup(ZR_SERVICE_PANELS, 0), &kPanels);
}

TEST(Lookup, PanelServicesAreTheLiveToolkitsUnlessSet) {
    Host host;
    EXPECT_EQ(host.lookup(ZR_SERVICE_PANELS), nullptr);
    {
        standin::Toolkit toolkit;
        EXPECT_EQ(host.lookup(ZR_SERVICE_PANELS), toolkit.services());
        host.setPanelServices(&kPanels);
        EXPECT_EQ(host.lookup(ZR_SERVICE_PANELS), &kPanels);
        // Clearing the set table matters for the last check: while one is set it takes precedence,
        // and the null after the toolkit's scope ends would not be seen.
        host.setPanelServices(nullptr);
    }
    EXPECT_EQ(host.lookup(ZR_SERVICE_PANELS), nullptr);
}

TEST(Lookup, AnUnknownNameReachesALoadedGlobalServer) {
    Host host;
    EXPECT_EQ(host.lookup("ZRProbeService"), nullptr); // no module loaded yet
    ASSERT_NE(host.loadModule(testModule("probe.p")), nullptr);
    const auto *service = static_cast<const std::int32_t *>(host.lookup("ZRProbeService"));
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(*service, 42);
    // The wrong name reaches the server too, which refuses it.
    EXPECT_EQ(host.lookup("zrprobeservice"), nullptr);
    EXPECT_EQ(host.messages(), (std::vector<Message>{
                                   Message::info("global", "ZRProbeService"),
                                   Message::info("global", "zrprobeservice"),
                               }));
    // Five entries come from three lookups made here. The first finds no module and adds only its
    // own name; each of the other two reaches the server, whose message adds a lookup of Info
    // Messages right after the name asked for.
    EXPECT_EQ(host.lookups(),
              (std::vector<std::string>{"ZRProbeService", "ZRProbeService", "Info Messages",
                                        "zrprobeservice", "Info Messages"}));
}

TEST(Lookup, MessagesAreRecordedWithBothLinesAndPrintedOnePerLine) {
    Host host;
    std::ostringstream console;
    zrhost::HostConsole::Settings settings;
    settings.out = &console;
    // Both kinds of output share one stream, so a single string also shows their order.
    settings.errors = &console;
    // Named so that it lives through the calls below; an unnamed temporary would be destroyed at
    // the end of its own statement.
    const zrhost::HostConsole hostConsole(host, std::move(settings));
    const auto *messages = static_cast<const MessageServices *>(host.lookup(ZR_SERVICE_MESSAGES));
    // A null second line is recorded as a message of one line and printed without the slash.
    messages->infoMessage("Processing Complete", nullptr);
    messages->errorMessage("Abort", "Scene not loaded or not detected");
    EXPECT_EQ(host.messages(), (std::vector<Message>{
                                   Message::info("Processing Complete"),
                                   Message::error("Abort", "Scene not loaded or not detected"),
                               }));
    EXPECT_EQ(console.str(), "Notice: Processing Complete\n"
                             "zrhost: error: Abort / Scene not loaded or not detected\n");
}

TEST(Lookup, MonitorCallsAreRecordedWithEveryArgument) {
    Host host;
    std::ostringstream console;
    zrhost::HostConsole::Settings settings;
    settings.out = &console;
    settings.errors = &console;
    const zrhost::HostConsole hostConsole(host, std::move(settings));
    const auto *monitors = static_cast<const MonitorServices *>(host.lookup(ZR_SERVICE_MONITOR));
    // The first argument is the number of steps, printed as the total: 2 gives [0/2] here and
    // [1/2] after one step forward.
    MonitorHandle first = monitors->monitorOpen(2, -1, -1, 0, "List", "Initialization", nullptr);
    monitors->monitorSetting(first, 0, 45, 55, 0);
    monitors->monitorStep(first, 1, "Objects", nullptr);
    monitors->monitorStep(first, 0, nullptr, nullptr);
    monitors->monitorClose(first);
    MonitorHandle second = monitors->monitorOpen(1, -1, -1, 0, "Export", nullptr, nullptr);
    // The address of a local variable serves as a handle the host never gave out. The step is
    // still recorded, under monitor number 0, but prints nothing.
    int stranger = 0;
    monitors->monitorStep(&stranger, 1, "x", "y");
    monitors->monitorClose(second);

    EXPECT_EQ(host.monitorTrace(), (std::vector<std::string>{
                                       R"(open(2, -1, -1, 0, "List", "Initialization", none))",
                                       "setting(0, 45, 55, 0)",
                                       R"(step(1, "Objects", none))",
                                       "step(0, none, none)",
                                       "close()",
                                       "open(1, -1, -1, 0, \"Export\", none, none)",
                                       R"(step(1, "x", "y"))",
                                       "close()",
                                   }));
    std::vector<int> numbers;
    for (const auto &call : host.monitorCalls()) {
        numbers.push_back(call.monitor);
    }
    // Monitors are numbered from 1 in the order they open. The first has five calls, open to
    // close; the 0 is the step with the unknown handle, between the second monitor's open and
    // close.
    EXPECT_EQ(numbers, (std::vector<int>{1, 1, 1, 1, 1, 2, 0, 2}));
    // Plain output: a line when a monitor opens and one per step forward, none for a step
    // that only changes the caption (as per line of a scene) or for the close.
    EXPECT_EQ(console.str(), "List [0/2] Initialization\n"
                             "List [1/2] Objects\n"
                             "Export [0/1]\n");
}

TEST(Lookup, DirectoriesAnswerWhatWasSetAndNoneOtherwise) {
    Host host;
    // The lookup returns an object pointer, which static_cast cannot turn into a function pointer,
    // hence the reinterpret_cast.
    const auto directoryPath =
        reinterpret_cast<DirectoryPathFunc>(host.lookup(ZR_SERVICE_DIRECTORY));
    EXPECT_EQ(directoryPath("Temp"), nullptr);
    host.setDirectory("Temp", "Z:\\tmp");
    host.setDirectory("Install", "Z:\\home\\u\\.config\\zrhost");
    EXPECT_STREQ(directoryPath("Temp"), "Z:\\tmp");
    EXPECT_STREQ(directoryPath("Install"), "Z:\\home\\u\\.config\\zrhost");
    EXPECT_EQ(directoryPath("Content"), nullptr);
    // Names are matched with their case, so this differs from the Temp set above; a null name is
    // answered with null too.
    EXPECT_EQ(directoryPath("temp"), nullptr);
    EXPECT_EQ(directoryPath(nullptr), nullptr);
    // Setting nullopt takes the directory away again, so the answer is null and not an empty
    // string.
    host.setDirectory("Temp", std::nullopt);
    EXPECT_EQ(directoryPath("Temp"), nullptr);
}

TEST(Lookup, FileRequesterAnswersFromItsScriptAndRecordsWhatItWasShown) {
    Host host;
    const auto fileRequest =
        reinterpret_cast<FileRequestFunc>(host.lookup(ZR_SERVICE_FILE_REQUEST));
    bool ranWhileOpen = false;
    // This path has 23 characters and needs 24 bytes with its zero, while its case below offers 8.
    auto chooseLong = FileRequestAnswer::choose("Z:\\a\\much\\too\\long\\path");
    chooseLong.whileOpen = [&ranWhileOpen] { ranWhileOpen = true; };
    // Answers are used up in the order they are queued, which is the order of the cases below.
    // Four are queued for five requests, so the last request finds the script empty and is
    // answered like a cancel.
    host.queueFileRequest(FileRequestAnswer::choose("Z:\\out"));
    host.queueFileRequest(std::move(chooseLong));
    host.queueFileRequest(FileRequestAnswer::cancel());
    host.queueFileRequest(FileRequestAnswer::fail());

    struct Case {
        const char *label;
        std::int32_t length;
        std::int32_t result;
        const char *path; // the path buffer afterwards
    };
    const Case cases[] = {
        {"choose", 512, 1, "Z:\\out"},
        {"choose a path that does not fit: fails, nothing cut", 8, 0, "C:\\Temp"},
        {"cancel", 512, 0, "C:\\Temp"},
        {"fail", 512, 0, "C:\\Temp"},
        {"script exhausted", 512, 0, "C:\\Temp"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        char name[512] = "(none)";
        char path[512] = "C:\\Temp";
        // Filled like path, so a request that fails must leave both as they were; C:\Temp with its
        // zero is exactly 8 bytes and is valid even for the shortest length used.
        char fullName[512] = "C:\\Temp";
        EXPECT_EQ(fileRequest("Pick", name, path, fullName, c.length), c.result);
        EXPECT_STREQ(path, c.path);
        EXPECT_STREQ(fullName, c.path);
        EXPECT_STREQ(name, "(none)");
    }
    // The callback ran although its request failed, so the failure for want of room does not skip
    // it.
    EXPECT_TRUE(ranWhileOpen);
    ASSERT_EQ(host.fileRequests().size(), 5u);
    // The record holds the buffers as they came in: the path is still C:\Temp here, though this
    // request changed it to Z:\out.
    EXPECT_EQ(host.fileRequests()[0],
              (FileRequestCall{"Pick", "(none)", "C:\\Temp", "C:\\Temp", 512}));
    EXPECT_EQ(host.fileRequests()[1].length, 8);
}

} // namespace
