// A list of independent tasks run by a few threads at once. The caller's thread takes part:
// while it waits for the result it asks for next, it runs tasks itself. Results are handed
// back in list order, so the caller reports them exactly as it would one task after another.
#pragma once

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace exporter {

template <typename Result> class OrderedBatch {
public:
    // Runs task(0) ... task(count - 1); helpers threads run them beside the caller's, and with
    // none every task runs in result().
    OrderedBatch(std::size_t count, std::size_t helpers, std::function<Result(std::size_t)> task)
        : count_(count), task_(std::move(task)), slots_(std::make_unique<Slot[]>(count)) {
        helpers_.reserve(helpers);
        for (std::size_t index = 0; index < helpers; ++index) {
            try {
                helpers_.emplace_back([this] {
                    while (runNext()) {
                    }
                });
            } catch (const std::system_error &) {
                break; // no thread to be had: fewer threads run the tasks
            }
        }
    }
    OrderedBatch(const OrderedBatch &) = delete;
    OrderedBatch &operator=(const OrderedBatch &) = delete;
    // Tasks not started are dropped; those under way are finished.
    ~OrderedBatch() {
        next_.store(count_);
        for (std::thread &helper : helpers_) {
            helper.join();
        }
    }

    // The result of task index, which must be asked for in list order, each once. A task that
    // threw (out of memory) hands its exception on here.
    Result result(std::size_t index) {
        Slot &slot = slots_[index];
        while (!slot.done.load(std::memory_order_acquire) && runNext()) {
        }
        slot.done.wait(false, std::memory_order_acquire);
        if (slot.failure) {
            std::rethrow_exception(slot.failure);
        }
        return std::move(slot.result);
    }

private:
    struct Slot {
        std::atomic<bool> done{false};
        Result result{};
        std::exception_ptr failure;
    };

    // Claims the next task no thread has taken and runs it; false when none is left.
    bool runNext() {
        const std::size_t index = next_.fetch_add(1);
        if (index >= count_) {
            return false;
        }
        Slot &slot = slots_[index];
        try {
            slot.result = task_(index);
        } catch (...) {
            slot.failure = std::current_exception();
        }
        slot.done.store(true, std::memory_order_release);
        slot.done.notify_one();
        return true;
    }

    const std::size_t count_;
    const std::function<Result(std::size_t)> task_;
    std::unique_ptr<Slot[]> slots_;
    std::atomic<std::size_t> next_{0};
    std::vector<std::thread> helpers_;
};

// Threads beside the caller's that work spread over threads gets: one per core but the
// caller's, within a small bound.
std::size_t helperThreads();

// Threads beside the caller's for count tasks: none for a single task. Even two large images
// copy faster side by side.
std::size_t batchHelpers(std::size_t count);

} // namespace exporter
