// Files the export replaces are let go on a thread of their own. A replaced file is freed when
// the last hold on it goes, and freeing can take the file system far longer than writing its
// successor did: a disk told of every freed block waits for each. The export holds each file it
// replaces until the new one has its name, then hands the hold over here, so that its own
// threads go on writing while the old blocks are freed. In the usual terms: deferred close(2),
// the descriptors queued for a few worker threads.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

// While one is open, files handed over are closed on its threads; it closes what is left and
// waits for those threads when it goes. One at a time: a second opened inside the first leaves
// the work to the first.
class LateRelease {
public:
    LateRelease();
    LateRelease(const LateRelease &) = delete;
    LateRelease &operator=(const LateRelease &) = delete;
    ~LateRelease();

    // Closes fd on a release thread: the first is started with the first file handed over, and
    // another, up to a few, whenever the files waiting outnumber them. At once when no thread
    // can be started.
    void release(int fd);

private:
    void releaseUntilClosed();

    std::mutex lock_;
    std::condition_variable handedOver_;
    std::vector<int> waiting_;
    bool closed_ = false;
    bool threadRefused_ = false;
    bool current_ = false;
    // Freeing a file mostly waits for the disk, so a few threads overlap their waits: those
    // started are the first threadsStarted_.
    std::array<std::thread, 4> threads_;
    std::size_t threadsStarted_ = 0;
};

namespace detail {
// Closes fd: on the open LateRelease's thread, or at once when none is open.
void releaseLater(int fd);
} // namespace detail

} // namespace platform
