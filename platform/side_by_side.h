// Work done side by side: tasks run on a few threads while the caller's thread goes on, and
// their results come back in the order the tasks were given, so the caller reports them exactly
// as it would one task after another.
//
// In the usual terms: a small thread pool whose workers (the helpers, and the caller while it
// waits) take tasks from one queue, each result handed back in the order of submission, as a
// future would be. The tasks make plain blocking system calls; there is no asynchronous I/O
// (no io_uring, no aio) anywhere in the platform.
//
// The rule for every task: it reads only inputs that do not change while tasks run, writes only
// its own result, and never calls the host: host services are called from the activation's
// thread alone (the caller's), before, between and after results.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/thread_start.h"

namespace platform {

// Threads beside the caller's for work spread over threads: one per core but the caller's, at
// most three, so that a large machine does not flood one disk.
std::size_t helperThreads();

// Helpers for a list of count tasks: none for a single task. Even two large images copy faster
// side by side.
std::size_t helpersFor(std::size_t count);

// Tasks given one after another, while helpers already run the first (the scan hands its files
// over as the host reports them), or all at once. The caller's thread takes part: while it
// waits for the result it asks for next, it runs tasks itself, so with no helper every task
// runs in result().
template <typename Result> class SideBySide {
public:
    explicit SideBySide(std::size_t helpers) : helpers_(helpers) {}
    SideBySide(const SideBySide &) = delete;
    SideBySide &operator=(const SideBySide &) = delete;
    // Tasks not started are dropped; those under way are finished.
    ~SideBySide() {
        {
            std::lock_guard guard(lock_);
            closed_ = true;
            next_ = end();
        }
        changed_.notify_all();
        for (std::thread &thread : threads_) {
            thread.join();
        }
    }

    // Adds a task; its index is the number of tasks added before it. The helpers start with the
    // first task: a thread that cannot be started leaves the work to fewer threads.
    std::size_t add(std::function<Result()> task) {
        std::size_t index = 0;
        {
            std::lock_guard guard(lock_);
            index = end();
            tasks_.push_back(Task{std::move(task), {}, {}, false});
        }
        changed_.notify_one();
        while (threads_.size() < helpers_ && !threadsRefused_) {
            try {
                threads_.push_back(sys::startThread([this] { helpUntilClosed(); }));
            } catch (const std::system_error &) {
                threadsRefused_ = true;
            }
        }
        return index;
    }

    // The result of task index, which must be asked for in order, each once: the task is then
    // let go, so that a long run of tasks given a few at a time takes no more room than those.
    // A task that threw (out of memory) hands its exception on here.
    Result result(std::size_t index) {
        std::unique_lock guard(lock_);
        while (!tasks_[index - first_].done) {
            if (next_ < end()) {
                runNext(guard);
            } else {
                finished_.wait(guard);
            }
        }
        Task &task = tasks_[index - first_];
        const std::exception_ptr failure = task.failure;
        Result result = std::move(task.result);
        tasks_.pop_front();
        ++first_;
        if (failure) {
            std::rethrow_exception(failure);
        }
        return result;
    }

private:
    struct Task {
        std::function<Result()> run;
        Result result;
        std::exception_ptr failure;
        bool done;
    };

    // One past the last task added, counted from the first ever added.
    std::size_t end() const { return first_ + tasks_.size(); }

    void helpUntilClosed() {
        std::unique_lock guard(lock_);
        for (;;) {
            changed_.wait(guard, [this] { return closed_ || next_ < end(); });
            if (next_ >= end()) {
                return;
            }
            runNext(guard);
        }
    }

    // Runs the next task not taken, with the lock released while it runs. Only tasks whose
    // results were taken leave the queue, so the task stays where it is meanwhile.
    void runNext(std::unique_lock<std::mutex> &guard) {
        Task &task = tasks_[next_++ - first_];
        std::function<Result()> run = std::move(task.run);
        guard.unlock();
        Result result{};
        std::exception_ptr failure;
        try {
            result = run();
        } catch (...) {
            failure = std::current_exception();
        }
        guard.lock();
        task.result = std::move(result);
        task.failure = failure;
        task.done = true;
        finished_.notify_all();
    }

    const std::size_t helpers_;
    std::mutex lock_;
    std::condition_variable changed_;  // a task was added, or no more will run
    std::condition_variable finished_; // a task is done
    std::deque<Task> tasks_;           // stays put as it grows and as its front is let go
    std::size_t first_ = 0;            // the index of tasks_.front()
    std::size_t next_ = 0;             // the first task no thread has taken
    bool closed_ = false;
    bool threadsRefused_ = false;
    std::vector<std::thread> threads_;
};

} // namespace platform
