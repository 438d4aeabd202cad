// The probes that run ahead of the uploads: each file is probed once, by a worker or by the
// caller, and each take gets its own file's probe, whatever order the workers finish in.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>

#include "standin/delivery/lookahead.h"

namespace {

using zrhost::delivery::DavClient;
using zrhost::delivery::Lookahead;
using zrhost::delivery::Probe;

// Records every probe; a probe's result names its file.
struct RecordingProbe {
    std::mutex mutex;
    std::map<std::string, int> probed;

    Probe operator()(const std::string &path) {
        {
            const std::lock_guard lock(mutex);
            ++probed[path];
        }
        // Later files finish first, so that results arrive out of order.
        std::this_thread::sleep_for(std::chrono::microseconds(100 * (path.size() % 3)));
        return Probe{std::string("probed " + path), std::nullopt};
    }
};

std::vector<std::string> files(std::size_t count) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < count; ++i) {
        paths.push_back("/export/file" + std::string(i, 'x'));
    }
    return paths;
}

TEST(Lookahead, EachTakeGetsItsOwnFilesProbeAndEveryFileIsProbedOnce) {
    struct Case {
        const char *label;
        std::size_t files;
        std::size_t workers;
        std::vector<std::size_t> taken;
    };
    const Case cases[] = {
        {"in order, fewer files than the window", 5, 3, {0, 1, 2, 3, 4}},
        {"in order, more files than the window", Lookahead::WINDOW * 3, 3, {}},
        {"skipping files", 40, 2, {0, 3, 39}},
        {"one worker", 6, 1, {0, 1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<std::string> paths = files(c.files);
        std::vector<std::size_t> taken = c.taken;
        if (taken.empty()) {
            for (std::size_t i = 0; i < c.files; ++i) {
                taken.push_back(i);
            }
        }
        RecordingProbe recorder;
        std::map<std::string, int> probedByCaller;
        {
            Lookahead lookahead(
                paths, c.workers, {},
                [&recorder](const std::string &path, DavClient &) { return recorder(path); });
            for (const std::size_t index : taken) {
                std::optional<Probe> probe = lookahead.take(index);
                if (!probe) {
                    probe = recorder(paths[index]);
                    ++probedByCaller[paths[index]];
                }
                EXPECT_EQ(std::get<std::string>(probe->hashed), "probed " + paths[index]);
            }
        }
        for (const std::size_t index : taken) {
            EXPECT_EQ(recorder.probed[paths[index]], 1) << paths[index];
        }
        for (const auto &[path, count] : recorder.probed) {
            EXPECT_EQ(count, 1) << path;
        }
    }
}

} // namespace
