// What the stand-in host shows the user, drawn on zrhost's console as the host tells it: every
// notice as one line with both of its lines (info notices to out, error notices to errors), and
// every monitor on out, as one bar redrawn in place on a terminal and as one plain line per file
// written otherwise.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "host/zr_report.h"
#include "standin/host/host.h"

namespace zrhost {

class HostConsole : public standin::HostEvents {
public:
    struct Settings {
        std::ostream *out = nullptr;
        std::ostream *errors = nullptr;
        bool terminal = false; // one bar, redrawn in place; otherwise a line per file written
        int columns = 80;      // the terminal's width, which the bar never passes
        bool progress = true;  // draw monitors at all
        // For the bar's bytes and rate; asked for seldom when it takes long (counting may look
        // at every file of a large export).
        std::function<std::uint64_t()> bytesWritten;
        std::function<void()> betweenEntries; // each monitorStep, before it is served
        // What a plain file line adds from the report's call for that file, which follows the
        // file's steps: the line is written once its call came (or whatever comes next).
        std::function<std::string(const ZrReportedFile &)> progressNote;
        // An error notice as shown after "zrhost: error: "; by default "LINE1 / LINE2".
        std::function<std::string(const standin::Message &)> errorText;
    };

    // Draws what host shows from now on, until the console goes.
    HostConsole(standin::Host &host, Settings settings);
    ~HostConsole() override;
    HostConsole(const HostConsole &) = delete;
    HostConsole &operator=(const HostConsole &) = delete;

    void noticeShown(const standin::Message &message) override;
    void monitorCalled(const standin::MonitorCall &call) override;
    void fileReported(const ZrReportedFile &file) override;
    void endReported(const ZrReportedEnd &end) override;

private:
    // A monitor as its bar shows it. A monitor opened before the console came is not drawn.
    struct MonitorState {
        std::int32_t total = 0;
        std::int32_t done = 0;
        std::int32_t filesDone = 0; // the steps forward that were no phase step
        std::string title;
        std::string caption;
        std::chrono::steady_clock::time_point opened;
        std::chrono::steady_clock::time_point drawn; // the bar's last redraw
        double bytesPerSecond = 0.0;                 // as last counted while this monitor was open
    };
    // The bytes written as last counted for any monitor's bar, and when they may be counted
    // again.
    struct BytesCount {
        std::optional<std::uint64_t> bytes;
        std::chrono::steady_clock::time_point due;
    };

    // Writes the plain file line that waits for its report call, if any.
    void writeProgressLine();
    void drawMonitor(const standin::MonitorCall &call);

    standin::Host &host_;
    Settings settings_;
    std::map<int, MonitorState> monitors_; // by the host's monitor number
    BytesCount bytesCount_;
    std::optional<std::string> progressLine_; // a plain file line not yet written
};

} // namespace zrhost
