// Internal to the platform layer: a kernel submission queue of the calling thread's own, kept
// for the thread's life, through which the reads of many small files go to the kernel in one
// call. Entering the kernel can cost more than the work of a small read (about a microsecond
// on a virtual machine), so a re-export that finds its files in place reads them this way.
#pragma once

#include <liburing.h>

#include <cstddef>
#include <memory>

namespace platform::detail {

class SubmissionRing {
public:
    // Files open at once through the ring, as its own descriptors (slots 0 to SLOTS - 1).
    static constexpr unsigned SLOTS = 128;
    // Requests prepared before one submission: three for each slot (open, read, close).
    static constexpr unsigned ENTRIES = 512;

    // This thread's ring, made at its first use; null where the kernel offers none, which is
    // then not asked again on this thread.
    static SubmissionRing *ofThisThread();

    SubmissionRing(const SubmissionRing &) = delete;
    SubmissionRing &operator=(const SubmissionRing &) = delete;
    ~SubmissionRing();

    io_uring &ring() { return ring_; }

    // At least bytes of room, kept for the thread's next call.
    char *room(std::size_t bytes);

    // How a submission ended: every request completed; the kernel took fewer than all, and
    // each it took completed (the rest were never made); or the wait failed, and requests may
    // still be under way. Only the first keeps the ring: the others drop it for this thread.
    enum class Submitted { All, Partly, Unknown };

    // Submits the count requests prepared and calls seen with each completion as it comes.
    template <typename Seen> Submitted submitAll(unsigned count, Seen seen);

private:
    SubmissionRing() = default;
    bool setUp();
    // Waits for the next completion; null when the ring failed.
    io_uring_cqe *nextCompletion();
    // Stops using this thread's ring, which is let go now (no request is under way) or never
    // (requests may still be).
    enum class Release { Now, Never };
    static void drop(Release release);

    io_uring ring_{};
    bool made_ = false;
    std::unique_ptr<char[]> room_;
    std::size_t roomSize_ = 0;
};

template <typename Seen>
SubmissionRing::Submitted SubmissionRing::submitAll(unsigned count, Seen seen) {
    const int submitted = io_uring_submit_and_wait(&ring_, count);
    const unsigned taken = submitted > 0 ? static_cast<unsigned>(submitted) : 0;
    for (unsigned done = 0; done < taken; ++done) {
        io_uring_cqe *completion = nextCompletion();
        if (completion == nullptr) {
            // Reads may still be under way into the room: nothing of the ring is let go.
            drop(Release::Never);
            return Submitted::Unknown;
        }
        seen(completion->user_data, completion->res);
        io_uring_cqe_seen(&ring_, completion);
    }
    if (taken != count) {
        drop(Release::Now);
        return Submitted::Partly;
    }
    return Submitted::All;
}

} // namespace platform::detail
