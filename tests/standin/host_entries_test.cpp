// The host's C entries as a module meets them: nothing thrown while serving reaches the
// module, and the records of a run stay bounded however many calls it makes.
#include <gtest/gtest.h>

#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "standin/cli/console/host_console.h"
#include "standin/host/host.h"

namespace {

using standin::Host;

// A console whose every write fails and throws, as a closed terminal can.
class FailingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
};

TEST(HostEntries, AThrowWhileServingAnswersTheEntrysFailureValue) {
    FailingBuffer buffer;
    std::ostream console(&buffer);
    console.exceptions(std::ios::badbit);
    Host host;
    zrhost::HostConsole::Settings settings;
    settings.out = &console;
    settings.errors = &console;
    const zrhost::HostConsole hostConsole(host, std::move(settings));
    const auto *messages = static_cast<const MessageServices *>(host.lookup(ZR_SERVICE_MESSAGES));
    const auto *monitors = static_cast<const MonitorServices *>(host.lookup(ZR_SERVICE_MONITOR));

    messages->infoMessage("Processing Complete", nullptr);
    messages->errorMessage("Abort", "Scene not loaded or not detected");
    EXPECT_EQ(monitors->monitorOpen(4, -1, -1, 0, "Generating File List", nullptr, nullptr),
              nullptr);
    EXPECT_EQ(monitors->monitorStep(nullptr, 1, "Obtaining Object File List", nullptr), 0);
    monitors->monitorClose(nullptr);

    // The notices and the opening threw before they were recorded; a step or a close of no
    // monitor draws nothing, so only they are.
    EXPECT_TRUE(host.messages().empty());
    EXPECT_EQ(
        host.monitorTrace(),
        (std::vector<std::string>{"step(1, \"Obtaining Object File List\", none)", "close()"}));
    EXPECT_TRUE(console.bad());
}

TEST(HostEntries, RecordsKeepTheFirstCallsAndCountTheRest) {
    standin::Scene scene;
    scene.setFrameRange(1, 2000000000);
    scene.addImage("Images/clouds.tga (sequence)");
    Host host;
    host.setScene(scene);
    const auto *images = static_cast<const ImageListServices *>(host.lookup(ZR_SERVICE_IMAGES));
    const auto *monitors = static_cast<const MonitorServices *>(host.lookup(ZR_SERVICE_MONITOR));

    const auto calls = static_cast<std::int32_t>(standin::RECORD_LIMIT) + 3;
    for (std::int32_t frame = 1; frame <= calls; ++frame) {
        images->imageFilename(1, frame);
        monitors->monitorStep(nullptr, 1, nullptr, nullptr);
    }

    const std::vector<std::string> queries = host.sceneQueries();
    ASSERT_EQ(queries.size(), standin::RECORD_LIMIT);
    EXPECT_EQ(queries.front(), "imageFilename(1, 1)");
    EXPECT_EQ(queries.back(), "imageFilename(1, " + std::to_string(standin::RECORD_LIMIT) + ")");
    EXPECT_EQ(host.sceneQueriesDropped(), 3u);
    EXPECT_EQ(host.monitorCalls().size(), standin::RECORD_LIMIT);
    EXPECT_EQ(host.monitorCallsDropped(), 3u);
    EXPECT_TRUE(host.messages().empty());
    EXPECT_EQ(host.messagesDropped(), 0u);
}

} // namespace
