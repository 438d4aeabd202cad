#include "platform/side_by_side.h"
#include "tests/support/scoped_system_call_fault.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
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

// A helper the system refuses to start leaves the work to the threads there are: every task
// still runs, once, and its result comes back in order.
TEST(SideBySide, AThreadThatCannotBeStartedLeavesTheWorkToFewer) {
    const struct {
        const char *label;
        int refusedStart;
        std::size_t mostThreads; // the caller's and the helpers started before the refusal
    } rows[] = {
        {"the first helper is refused", 1, 1},
        {"the second helper is refused", 2, 2},
        {"the third helper is refused", 3, 3},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.label);
        std::mutex lock;
        std::set<std::thread::id> threads;
        std::vector<int> results;
        {
            const testsupport::ScopedSystemCallFault fault(
                testsupport::failing(platform::SystemCall::ThreadStart, row.refusedStart, EAGAIN));
            platform::SideBySide<int> tasks(3);
            for (int index = 0; index < 100; ++index) {
                tasks.add([index, &lock, &threads] {
                    const std::lock_guard guard(lock);
                    threads.insert(std::this_thread::get_id());
                    return index;
                });
            }
            for (std::size_t index = 0; index < 100; ++index)
                results.push_back(tasks.result(index));
            EXPECT_TRUE(fault.fired());
        }
        for (int index = 0; index < 100; ++index)
            EXPECT_EQ(results[static_cast<std::size_t>(index)], index);
        EXPECT_LE(threads.size(), row.mostThreads);
        if (row.mostThreads == 1) {
            EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
        }
    }
}

// A task that throws on a helper hands its exception to the caller at its result.
TEST(SideBySide, AHelpersExceptionComesBackAtItsResult) {
    platform::SideBySide<int> tasks(1);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> taken{false};
    tasks.add([caller, &taken]() -> int {
        taken = true;
        taken.notify_one();
        if (std::this_thread::get_id() != caller) {
            throw std::runtime_error("thrown on a helper");
        }
        return 0;
    });
    // The caller runs tasks only in result(): a task taken before it was taken by the helper.
    taken.wait(false);
    try {
        tasks.result(0);
        ADD_FAILURE() << "the helper's exception was lost";
    } catch (const std::runtime_error &failure) {
        EXPECT_STREQ(failure.what(), "thrown on a helper");
    }
}

TEST(SideBySide, HelpersAreForMoreThanOneTask) {
    EXPECT_EQ(platform::helpersFor(0), 0u);
    EXPECT_EQ(platform::helpersFor(1), 0u);
    EXPECT_EQ(platform::helpersFor(2), platform::helperThreads());
    EXPECT_LE(platform::helperThreads(), 3u);
}

} // namespace
