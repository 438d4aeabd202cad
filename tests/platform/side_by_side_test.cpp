#include "platform/side_by_side.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Results come back in the order the tasks were given, whoever ran them, also when tasks are
// still being added while the first run, and a task that throws hands its exception on at its
// own result only.
TEST(SideBySide, ResultsComeInOrderWhoeverRanThem) {
    for (const std::size_t helpers : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE(std::to_string(helpers) + " helpers");
        platform::SideBySide<std::string> tasks(helpers);
        std::atomic<int> ranOnCaller{0};
        const std::thread::id caller = std::this_thread::get_id();
        std::vector<std::string> results;
        for (int index = 0; index < 200; ++index) {
            tasks.add([index, caller, &ranOnCaller]() -> std::string {
                if (std::this_thread::get_id() == caller) {
                    ++ranOnCaller;
                }
                if (index == 57) {
                    throw std::runtime_error("task 57");
                }
                return std::to_string(index);
            });
            // Streaming: results are taken while later tasks are still to come.
            if (index % 50 == 49) {
                for (int taken = static_cast<int>(results.size()); taken <= index; ++taken) {
                    try {
                        results.push_back(tasks.result(static_cast<std::size_t>(taken)));
                    } catch (const std::runtime_error &failure) {
                        results.push_back(failure.what());
                    }
                }
            }
        }
        ASSERT_EQ(results.size(), 200u);
        for (int index = 0; index < 200; ++index) {
            EXPECT_EQ(results[static_cast<std::size_t>(index)],
                      index == 57 ? "task 57" : std::to_string(index));
        }
        if (helpers == 0) {
            EXPECT_EQ(ranOnCaller.load(), 200) << "with no helper the caller runs every task";
        }
    }
}

TEST(SideBySide, HelpersAreForMoreThanOneTask) {
    EXPECT_EQ(platform::helpersFor(0), 0u);
    EXPECT_EQ(platform::helpersFor(1), 0u);
    EXPECT_EQ(platform::helpersFor(2), platform::helperThreads());
    EXPECT_LE(platform::helperThreads(), 3u);
}

} // namespace
