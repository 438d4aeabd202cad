/*
 * Closes file descriptors on background threads, so that the thread handing one over need not wait
 * for the close. releaseLater finds the open object through a process-wide pointer, and release
 * queues the descriptor for the threads running releaseUntilClosed. The queue, closed_ and the
 * thread count are shared under lock_.
 */
#include "platform/late_release.h"

#include <atomic>
#include <new>
#include <system_error>

#include "platform/system_calls.h"
#include "platform/thread_start.h"

namespace platform {

namespace {

std::atomic<LateRelease *> openRelease{nullptr};

} // namespace

LateRelease::LateRelease() {
    LateRelease *none = nullptr;
    current_ = openRelease.compare_exchange_strong(none, this);
}

LateRelease::~LateRelease() {
    if (current_)
        openRelease.store(nullptr);
    {
        // Set under the lock, so a thread between testing closed_ and going to sleep cannot miss
        // the wake-up.
        std::lock_guard guard(lock_);
        closed_ = true;
    }
    handedOver_.notify_all();
    // The threads close every file handed over before they end.
    for (std::size_t i = 0; i < threadsStarted_; ++i)
        threads_[i].join();
}

void LateRelease::release(int fd) {
    {
        std::lock_guard guard(lock_);
        // With no thread yet, 0 >= 0 starts the first; with one running, a second starts once a
        // descriptor is already waiting.
        if (threadsStarted_ < threads_.size() && waiting_.size() >= threadsStarted_ &&
            !threadRefused_) {
            try {
                threads_[threadsStarted_] = sys::startThread([this] { releaseUntilClosed(); });
                ++threadsStarted_;
            } catch (const std::system_error &) {
                threadRefused_ = true;
            }
        }
        if (threadsStarted_ > 0) {
            try {
                waiting_.push_back(fd);
                // Marks the descriptor as queued; if push_back throws, fd keeps its value and is
                // closed below.
                fd = -1;
            } catch (const std::bad_alloc &) {
                // Closed here, as without a thread.
            }
        }
    }
    if (fd >= 0)
        sys::close(fd);
    else
        handedOver_.notify_one();
}

void LateRelease::releaseUntilClosed() {
    std::unique_lock guard(lock_);
    for (;;) {
        handedOver_.wait(guard, [this] { return closed_ || !waiting_.empty(); });
        // Reached empty only once closed_ is set, so the queue is drained before the thread ends.
        if (waiting_.empty())
            return;
        const int fd = waiting_.back();
        waiting_.pop_back();
        // Unlocked during the close, so release and the other threads can go on.
        guard.unlock();
        sys::close(fd);
        guard.lock();
    }
}

namespace detail {

void releaseLater(int fd) {
    if (LateRelease *release = openRelease.load())
        release->release(fd);
    else
        sys::close(fd);
}

} // namespace detail

} // namespace platform
