/*
 * Checks that a host tells its listener of a shown call before recording it, and that a console
 * listens only during its own lifetime. A recorder notes each event with the length of the
 * matching host record at that moment, so an event told in time carries the count of earlier calls
 * alone. The first test serves each row of calls through the services of a fresh host and compares
 * the noted lines. The second attaches a console in an inner scope and calls the host again after
 * it is gone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "host/zr_report.h"
#include "host/zr_services.h"
#include "standin/cli/console/host_console.h"
#include "standin/host/host.h"

namespace {

using standin::Host;

// Each event with the number of calls of its kind the host had recorded when it came.
class RecordingEvents : public standin::HostEvents {
public:
    // Keeps only a reference, so the host has to outlive the recorder's use of it; attaching it as
    // listener is left to the test.
    explicit RecordingEvents(const Host &host) : host_(host) {}

    void noticeShown(const standin::Message &message) override {
        // Read during the callback, the size is still 0 for a host's first notice and 1 for its
        // second.
        take(describe(message), host_.messages().size());
    }
    // The number in front tells monitors apart: the cases expect 1 for the first one opened and 0
    // for a call with a null handle.
    void monitorCalled(const standin::MonitorCall &call) override {
        take(std::to_string(call.monitor) + ": " + describe(call), host_.monitorCalls().size());
    }
    void fileReported(const ZrReportedFile &file) override {
        take(describe(standin::ReportCall::of(file)), host_.reportCalls().size());
    }
    // Files and ends are counted in one record, which errors enter too though no event tells of
    // them.
    void endReported(const ZrReportedEnd &end) override {
        take(describe(standin::ReportCall::of(end)), host_.reportCalls().size());
    }

    std::vector<std::string> events;

private:
    void take(const std::string &event, std::size_t recorded) {
        events.push_back(event + " after " + std::to_string(recorded));
    }

    const Host &host_;
};

const MessageServices &messages(Host &host) {
    return *static_cast<const MessageServices *>(host.lookup(ZR_SERVICE_MESSAGES));
}
const MonitorServices &monitors(Host &host) {
    return *static_cast<const MonitorServices *>(host.lookup(ZR_SERVICE_MONITOR));
}
const ExportReportServices &report(Host &host) {
    return *static_cast<const ExportReportServices *>(host.lookup(ZR_SERVICE_EXPORT_REPORT));
}

// What the host shows is told to its listener as it is served and before it is recorded, so a
// console draws each call as the module makes it, and one that throws leaves it unrecorded.
// What shows nothing (an error report, a query) is not told.
TEST(HostEvents, EveryShownCallIsToldBeforeItIsRecorded) {
    struct Case {
        const char *label;
        std::function<void(Host &)> serve;
        std::vector<std::string> events;
    };
    const ZrReportedFile file{
        ZR_REPORT_IMAGE,        ZR_REPORT_WRITTEN,        ZR_REPORT_NOT_RENAMED,
        ZR_REPORT_STEP_NONE,    ZR_REPORT_NO_CAUSE,       "Images/a.tga",
        "Z:\\c\\Images\\a.tga", "Z:\\out\\images\\a.tga", 12};
    const ZrReportedEnd end{ZR_REPORT_COMPLETED, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0};
    const ZrReportedError error{3, 1, 1, "file not found: ", "Z:\\c\\a.tga", nullptr};
    const std::vector<Case> cases = {
        {"notices",
         [](Host &host) {
             messages(host).infoMessage("Processing Complete", nullptr);
             messages(host).errorMessage("Abort", "Scene not loaded or not detected");
         },
         {R"(info("Processing Complete", none) after 0)",
          R"(error("Abort", "Scene not loaded or not detected") after 1)"}},
        {"a monitor's every call, its setting among them",
         [](Host &host) {
             const MonitorServices &monitor = monitors(host);
             MonitorHandle handle =
                 monitor.monitorOpen(2, -1, -1, 0, "List", "Initialization", nullptr);
             monitor.monitorSetting(handle, 0, 45, 55, 0);
             monitor.monitorStep(handle, 1, "Objects", nullptr);
             monitor.monitorClose(handle);
         },
         {R"(1: open(2, -1, -1, 0, "List", "Initialization", none) after 0)",
          "1: setting(0, 45, 55, 0) after 1", R"(1: step(1, "Objects", none) after 2)",
          "1: close() after 3"}},
        {"a step and a close of no monitor",
         [](Host &host) {
             monitors(host).monitorStep(nullptr, 1, nullptr, nullptr);
             monitors(host).monitorClose(nullptr);
         },
         {"0: step(1, none, none) after 0", "0: close() after 1"}},
        {"a file, an error and the end of the run reported",
         [&](Host &host) {
             // The file is told at 0. The error raises no event but is recorded, so the end, third
             // of the calls, is told at 2, not 1.
             const ExportReportServices &service = report(host);
             service.file(service.context, &file);
             service.error(service.context, &error);
             service.end(service.context, &end);
         },
         {R"(file(image, written, "Images/a.tga", "Z:\c\Images\a.tga", "Z:\out\images\a.tga", 12) after 0)",
          "end(completed) after 2"}},
        {"a query",
         [](Host &host) {
             host.setDirectory(ZR_DIRECTORY_TEMP, "Z:\\tmp");
             // This lookup yields the function itself, not a table of functions, hence the
             // reinterpret_cast. The result is not needed, as the row only expects that no event
             // comes.
             reinterpret_cast<DirectoryPathFunc>(host.lookup(ZR_SERVICE_DIRECTORY))(
                 ZR_DIRECTORY_TEMP);
         },
         {}},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.label);
        // A new host for each row lets the counts start at 0 again. The recorder is declared after
        // the host it refers to and so is destroyed before it.
        Host host;
        RecordingEvents events(host);
        host.setEventListener(&events);
        row.serve(host);
        EXPECT_EQ(events.events, row.events);
    }
}

// A console draws what its host shows while it lives and leaves the host with no listener when
// it goes: what the host shows after is drawn nowhere.
TEST(HostConsole, DrawsWhileItLivesOnly) {
    Host host;
    std::ostringstream console;
    {
        zrhost::HostConsole::Settings settings;
        settings.out = &console;
        settings.errors = &console;
        const zrhost::HostConsole hostConsole(host, std::move(settings));
        messages(host).infoMessage("Processing Complete", nullptr);
    }
    // Both calls come after the console's destructor. The notice is still recorded, making two
    // messages, but the drawn text stays at the first one alone.
    messages(host).infoMessage("After", nullptr);
    monitors(host).monitorOpen(1, -1, -1, 0, "List", nullptr, nullptr);
    EXPECT_EQ(console.str(), "Notice: Processing Complete\n");
    EXPECT_EQ(host.messages().size(), 2u);
}

} // namespace
