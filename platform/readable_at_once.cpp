// Trying many files for reading at once: the opens of many files go to the kernel in one call,
// and so do their closes; the look at each file opened is a call of its own.
#include <algorithm>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/fault_control.h"
#include "platform/platform.h"
#include "platform/submission_ring.h"
#include "platform/system_calls.h"

namespace platform {

namespace {

using detail::SubmissionRing;

// Files opened in one submission.
constexpr std::size_t FILES_AT_ONCE = SubmissionRing::ENTRIES / 2;

// Closes the descriptors opened (those of 0 and above). The ones the kernel did not take are
// closed one by one; where the ring may still be closing some, those are left to it.
void closeAll(SubmissionRing &ring, const std::vector<int> &descriptors) {
    std::vector<bool> closed(descriptors.size(), true);
    unsigned count = 0;
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        if (descriptors[i] < 0)
            continue;
        io_uring_sqe *close = io_uring_get_sqe(&ring.ring());
        io_uring_prep_close(close, descriptors[i]);
        io_uring_sqe_set_data64(close, i);
        closed[i] = false;
        ++count;
    }
    if (count == 0)
        return;
    const SubmissionRing::Submitted submitted =
        ring.submitAll(count, [&closed](std::uint64_t i, int) { closed[i] = true; });
    if (submitted != SubmissionRing::Submitted::Partly)
        return;
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        if (!closed[i])
            sys::close(descriptors[i]);
    }
}

// Tries count paths from first on; false, with nothing decided, when the ring failed.
bool tryRound(SubmissionRing &ring, const std::vector<std::string_view> &hostPaths,
              std::size_t first, std::size_t count,
              std::vector<std::optional<FileIdentity>> &identities) {
    std::vector<std::string> natives;
    natives.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        natives.push_back(toNativePath(hostPaths[first + i]));
        io_uring_sqe *open = io_uring_get_sqe(&ring.ring());
        // As openRegularFile opens: without waiting at a FIFO that has no writer.
        io_uring_prep_openat(open, AT_FDCWD, natives.back().c_str(),
                             O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
        io_uring_sqe_set_data64(open, i);
    }
    std::vector<int> descriptors(count, -1);
    const SubmissionRing::Submitted opened =
        ring.submitAll(static_cast<unsigned>(count),
                       [&descriptors](std::uint64_t i, int result) { descriptors[i] = result; });
    if (opened != SubmissionRing::Submitted::All) {
        for (const int descriptor : descriptors) {
            if (descriptor >= 0)
                sys::close(descriptor);
        }
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        struct stat info {};
        if (descriptors[i] >= 0 && sys::fstat(descriptors[i], &info) == 0 &&
            S_ISREG(info.st_mode)) {
            identities[first + i] = FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                                                 static_cast<std::uint64_t>(info.st_ino)};
        }
    }
    closeAll(ring, descriptors);
    return true;
}

} // namespace

std::vector<std::optional<FileIdentity>>
readableFileIdentities(const std::vector<std::string_view> &hostPaths) {
    std::vector<std::optional<FileIdentity>> identities(hostPaths.size());
    // A fault armed for an open or a close is met where it is counted: in each file's own try.
    const bool faultsArmed = faultPending(Operation::OpenRead) || sys::fileReadFaultsArmed();
    std::size_t first = 0;
    while (!faultsArmed && first < hostPaths.size()) {
        // Asked for each round: a ring that failed is gone.
        SubmissionRing *ring = SubmissionRing::ofThisThread();
        const std::size_t count = std::min(FILES_AT_ONCE, hostPaths.size() - first);
        if (ring == nullptr || !tryRound(*ring, hostPaths, first, count, identities))
            break;
        first += count;
    }
    for (; first < hostPaths.size(); ++first)
        identities[first] = readableFileIdentity(hostPaths[first]);
    return identities;
}

} // namespace platform
