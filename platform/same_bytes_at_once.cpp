// Comparing many small files at once: each file is opened, read and closed by the kernel in
// one chain of requests, and the chains of many pairs go in one submission.
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

#include "platform/fault_control.h"
#include "platform/platform.h"
#include "platform/submission_ring.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

using detail::SubmissionRing;

// Pairs read in one submission: two slots each.
constexpr std::size_t PAIRS_AT_ONCE = SubmissionRing::SLOTS / 2;
// Bytes read in one submission, both sides together, whatever the files' sizes.
constexpr std::size_t ROOM = std::size_t{1} << 20;

enum Request : std::uint64_t { Open, Read, Close, KINDS };

// Which file a request is for (a pair's source 2k, its destination 2k + 1) and what it does.
std::uint64_t tag(unsigned slot, Request request) { return slot * KINDS + request; }

// Opens the file at path into slot without waiting (a FIFO without a writer is not waited for),
// reads up to count bytes from its start into buffer, then closes it. A read that meets the end
// early still closes the file; an open that fails leaves nothing to read or close.
void prepareRead(io_uring &ring, const char *path, int flags, unsigned slot, char *buffer,
                 unsigned count) {
    io_uring_sqe *open = io_uring_get_sqe(&ring);
    io_uring_prep_openat_direct(open, AT_FDCWD, path, O_RDONLY | O_NONBLOCK | flags, 0, slot);
    open->flags |= IOSQE_IO_LINK;
    io_uring_sqe_set_data64(open, tag(slot, Open));
    io_uring_sqe *read = io_uring_get_sqe(&ring);
    io_uring_prep_read(read, static_cast<int>(slot), buffer, count, 0);
    read->flags |= IOSQE_FIXED_FILE | IOSQE_IO_HARDLINK;
    io_uring_sqe_set_data64(read, tag(slot, Read));
    io_uring_sqe *close = io_uring_get_sqe(&ring);
    io_uring_prep_close_direct(close, slot);
    io_uring_sqe_set_data64(close, tag(slot, Close));
}

// Compares the pairs at the given indices, whose sizes fit the room together, in one
// submission; false when the ring failed.
bool compareRound(SubmissionRing &ring, const std::vector<SameBytesPair> &pairs,
                  const std::vector<std::size_t> &round, std::vector<bool> &same) {
    char *room = ring.room(ROOM);
    std::vector<std::string> paths;
    paths.reserve(2 * round.size());
    std::vector<char *> buffers(2 * round.size());
    std::vector<int> got(2 * round.size(), -1);
    char *free = room;
    for (std::size_t k = 0; k < round.size(); ++k) {
        const SameBytesPair &pair = pairs[round[k]];
        // One byte more than the size: a file that grew shows it.
        const auto count = static_cast<unsigned>(pair.size + 1);
        paths.push_back(toNativePath(pair.sourceHostPath));
        paths.push_back(toNativePath(pair.destHostPath));
        for (unsigned side = 0; side < 2; ++side) {
            const auto slot = static_cast<unsigned>(2 * k + side);
            buffers[slot] = free;
            free += count;
            // The destination only at its name itself, never through a link.
            prepareRead(ring.ring(), paths[slot].c_str(), side == 0 ? 0 : O_NOFOLLOW, slot,
                        buffers[slot], count);
        }
    }
    const SubmissionRing::Submitted submitted = ring.submitAll(
        static_cast<unsigned>(2 * round.size() * KINDS), [&got](std::uint64_t done, int result) {
            if (done % KINDS == Read)
                got[done / KINDS] = result;
        });
    if (submitted != SubmissionRing::Submitted::All)
        return false;
    for (std::size_t k = 0; k < round.size(); ++k) {
        const auto size = static_cast<std::size_t>(pairs[round[k]].size);
        same[round[k]] = static_cast<std::size_t>(got[2 * k]) == size &&
                         static_cast<std::size_t>(got[2 * k + 1]) == size &&
                         std::memcmp(buffers[2 * k], buffers[2 * k + 1], size) == 0;
    }
    return true;
}

} // namespace

std::vector<bool> seenSameBytes(const std::vector<SameBytesPair> &pairs) {
    std::vector<bool> same(pairs.size(), false);
    // A fault armed for a read is met where it is counted: in the caller's own compare.
    if (faultPending(Operation::OpenRead) || faultPending(Operation::Read) ||
        faultPending(Operation::SourceEnd) || sys::fileReadFaultsArmed())
        return same;
    SubmissionRing *ring = SubmissionRing::ofThisThread();
    if (ring == nullptr)
        return same;
    std::vector<std::size_t> round;
    std::size_t roomTaken = 0;
    for (std::size_t index = 0; index <= pairs.size(); ++index) {
        const bool last = index == pairs.size();
        // An empty file is not read this way: a FIFO reads as empty too.
        const bool fits = !last && pairs[index].size > 0 && pairs[index].size <= SAME_BYTES_AT_ONCE;
        const std::size_t needs = fits ? 2 * (pairs[index].size + 1) : 0;
        if (!round.empty() && (last || round.size() == PAIRS_AT_ONCE || roomTaken + needs > ROOM)) {
            if (!compareRound(*ring, pairs, round, same))
                return same;
            round.clear();
            roomTaken = 0;
        }
        if (fits) {
            round.push_back(index);
            roomTaken += needs;
        }
    }
    return same;
}

} // namespace platform
