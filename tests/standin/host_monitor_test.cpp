#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <thread>

#include "standin/cli/console/host_console.h"
#include "standin/host/host.h"

namespace {

using standin::Host;

// Each file is named in a caption-only step and then stepped once; the phase steps between
// them move the monitor on but write nothing, so the bar counts only the files. Whichever
// steps are redrawn, each redraw starts by clearing the line.
TEST(HostMonitor, ATerminalBarCountsFilesOnlyAndClearsTheLineAtEachRedraw) {
    Host host;
    std::ostringstream console;
    zrhost::HostConsole::Settings settings;
    settings.out = &console;
    settings.errors = &console;
    settings.terminal = true;
    settings.columns = 120;
    const zrhost::HostConsole hostConsole(host, std::move(settings));
    const auto *monitors = static_cast<const MonitorServices *>(host.lookup(ZR_SERVICE_MONITOR));
    MonitorHandle monitor =
        monitors->monitorOpen(6, -1, -1, 0, "Scene File Export", "Initialization", "Processing");
    monitors->monitorStep(monitor, 1, "Exporting Image Files", "Processing");
    for (const char *file : {"a.tga", "b.tga"}) {
        monitors->monitorStep(monitor, 0, nullptr, file);
        monitors->monitorStep(monitor, 1, nullptr, nullptr);
    }
    monitors->monitorStep(monitor, 1, "Exporting Object Files", "Processing");
    monitors->monitorStep(monitor, 1, "Exporting Scene File", "Processing");
    monitors->monitorStep(monitor, 1, "Writing Log Files", "Processing");
    monitors->monitorClose(monitor);

    const std::string out = console.str();
    ASSERT_FALSE(out.empty());
    std::size_t redraws = 0;
    for (std::size_t at = out.find('\r'); at != std::string::npos; at = out.find('\r', at + 1)) {
        ++redraws;
        EXPECT_EQ(out.compare(at, 4, "\r\033[K"), 0) << "at " << at;
    }
    EXPECT_GE(redraws, 2u); // the opening and the closing draw at least
    EXPECT_EQ(out.substr(0, 4), "\r\033[K");
    EXPECT_TRUE(out.ends_with("\r\033[KScene File Export [##############################] 2/2 "
                              "files, 0 B, 0 B/s Writing Log Files - Processing\n"))
        << out;
}

// Counting the bytes written may look at every file of a large export: a count that takes
// long is asked for again only after many times as long, whatever the steps between and
// whichever monitor draws, and each monitor's last draw still tells the total.
TEST(HostMonitor, ABarAsksForASlowByteCountSeldom) {
    Host host;
    std::ostringstream console;
    int counts = 0;
    zrhost::HostConsole::Settings settings;
    settings.out = &console;
    settings.errors = &console;
    settings.terminal = true;
    settings.columns = 120;
    settings.bytesWritten = [&counts] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        return static_cast<std::uint64_t>(++counts) * 1000;
    };
    const zrhost::HostConsole hostConsole(host, std::move(settings));
    const auto *monitors = static_cast<const MonitorServices *>(host.lookup(ZR_SERVICE_MONITOR));
    for (const char *title : {"Generating File List", "Scene File Export"}) {
        MonitorHandle monitor = monitors->monitorOpen(10, -1, -1, 0, title, "", "");
        for (int file = 0; file < 10; ++file) {
            monitors->monitorStep(monitor, 1, nullptr, "a.tga");
        }
        monitors->monitorClose(monitor);
    }

    EXPECT_EQ(counts, 3) << "counted at the first draw and at each monitor's last only";
    const std::string out = console.str();
    EXPECT_NE(out.substr(out.rfind('\r')).find("files, 3.0 kB"), std::string::npos) << out;
}

} // namespace
