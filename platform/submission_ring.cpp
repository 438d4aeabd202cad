/*
 * Keeps one io_uring queue for each thread, built at the first request and handed out again after
 * that. A failed setup or a later drop marks the thread as refused, so ofThisThread then gives
 * null without trying again. A caller therefore asks anew after a failed submission instead of
 * keeping its pointer.
 */
#include "platform/submission_ring.h"

#include <cerrno>

#include "platform/system_calls.h"

namespace platform::detail {

namespace {

struct ThreadRing {
    std::unique_ptr<SubmissionRing> ring;
    bool refused = false;
};

ThreadRing &threadRing() {
    thread_local ThreadRing kept;
    return kept;
}

// The operations the reads need, and direct descriptors (which the open, the read and the close
// of one file share without a round trip to the caller).
bool takesEveryOperation(io_uring &ring) {
    io_uring_probe *probe = io_uring_get_probe_ring(&ring);
    if (probe == nullptr)
        return false;
    const bool takes = io_uring_opcode_supported(probe, IORING_OP_OPENAT) &&
                       io_uring_opcode_supported(probe, IORING_OP_READ) &&
                       io_uring_opcode_supported(probe, IORING_OP_CLOSE);
    io_uring_free_probe(probe);
    return takes;
}

} // namespace

SubmissionRing *SubmissionRing::ofThisThread() {
    ThreadRing &kept = threadRing();
    if (kept.ring || kept.refused)
        return kept.ring.get();
    std::unique_ptr<SubmissionRing> made(new SubmissionRing());
    if (!made->setUp()) {
        kept.refused = true;
        return nullptr;
    }
    kept.ring = std::move(made);
    return kept.ring.get();
}

bool SubmissionRing::setUp() {
    if (sys::setUpRing(ENTRIES, &ring_) != 0)
        return false;
    // Set before the checks below, so that the destructor also tears down a queue that fails one
    // of them.
    made_ = true;
    return takesEveryOperation(ring_) && io_uring_register_files_sparse(&ring_, SLOTS) == 0;
}

SubmissionRing::~SubmissionRing() {
    if (made_)
        io_uring_queue_exit(&ring_);
}

char *SubmissionRing::room(std::size_t bytes) {
    // Growing frees the old block without copying it, so pointers from an earlier call no longer
    // hold.
    if (bytes > roomSize_) {
        room_ = std::make_unique_for_overwrite<char[]>(bytes);
        roomSize_ = bytes;
    }
    return room_.get();
}

io_uring_cqe *SubmissionRing::nextCompletion() {
    for (;;) {
        io_uring_cqe *completion = nullptr;
        const int waited = io_uring_wait_cqe(&ring_, &completion);
        if (waited == 0)
            return completion;
        if (waited != -EINTR && waited != -EAGAIN)
            return nullptr;
    }
}

void SubmissionRing::drop(Release release) {
    ThreadRing &kept = threadRing();
    kept.refused = true;
    // Released, the ring and its room are never freed, as the kernel may still write there, and
    // the reset finds null. Otherwise the reset destroys the object whose submitAll is running,
    // which must touch no member afterwards.
    if (release == Release::Never)
        static_cast<void>(kept.ring.release());
    kept.ring.reset();
}

} // namespace platform::detail

#ifndef ZR_SYSCALL_SEAM
namespace platform::sys {

int setUpRing(unsigned entries, io_uring *ring) { return io_uring_queue_init(entries, ring, 0); }

} // namespace platform::sys
#endif
