#include "platform/interrupted.h"
#include "platform/native_file.h"
#include "platform/platform.h"
#include "platform/system_calls.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Closes a descriptor when the copy leaves, however it leaves.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() {
        if (fd_ >= 0)
            sys::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

// Errors by which the kernel declines to copy between these two files (another file system,
// an old kernel, a file system without the operation); the copy goes on through a buffer.
bool kernelDeclines(int error) {
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP ||
           error == EBADF;
}

enum class ChunkResult { Copied, End, ReadFailed, WriteFailed };

// Copies from the source to the destination at the same offsets, so that what lies between
// the runs it copies stays a hole in the destination.
class ChunkCopier {
public:
    ChunkCopier(int source, int destination)
        : source_(source), destination_(destination), useKernel_(true) {}

    // Copies at most limit bytes from offset on; copied tells how many landed. After a failure,
    // error() tells the system's reason.
    ChunkResult copy(std::uint64_t offset, std::size_t limit, std::size_t &copied) {
        copied = 0;
        while (useKernel_) {
            auto in = static_cast<off64_t>(offset);
            auto out = static_cast<off64_t>(offset);
            const ssize_t count = detail::repeatWhileInterrupted([this, limit, &in, &out] {
                return sys::copy_file_range(source_, &in, destination_, &out, limit, 0);
            });
            if (count > 0) {
                copied = static_cast<std::size_t>(count);
                return ChunkResult::Copied;
            }
            if (count < 0 && detail::readsMayBlock(source_, errno))
                continue;
            if (count < 0 && !kernelDeclines(errno)) {
                error_ = errno;
                return ChunkResult::WriteFailed;
            }
            // Some file systems report an end before the file's end: the buffer has the last
            // word there, and wherever the kernel declines.
            useKernel_ = false;
        }
        return copyThroughBuffer(offset, limit, copied);
    }

private:
    ChunkResult copyThroughBuffer(std::uint64_t offset, std::size_t limit, std::size_t &copied) {
        if (!buffer_)
            buffer_ = std::make_unique_for_overwrite<char[]>(COPY_CHUNK_SIZE);
        ssize_t count = 0;
        do {
            count = detail::repeatWhileInterrupted([this, limit, offset] {
                return sys::pread(source_, buffer_.get(), std::min(limit, COPY_CHUNK_SIZE),
                                  static_cast<off_t>(offset));
            });
        } while (count < 0 && detail::readsMayBlock(source_, errno));
        if (count < 0) {
            error_ = errno;
            return ChunkResult::ReadFailed;
        }
        if (count == 0)
            return ChunkResult::End;
        const auto wanted = static_cast<std::size_t>(count);
        while (copied < wanted) {
            const ssize_t written = detail::repeatWhileInterrupted([this, offset, copied, wanted] {
                return sys::pwrite(destination_, buffer_.get() + copied, wanted - copied,
                                   static_cast<off_t>(offset + copied));
            });
            if (written <= 0) {
                // A write that moves nothing and reports no error has met a full disk.
                error_ = written < 0 ? errno : ENOSPC;
                return ChunkResult::WriteFailed;
            }
            copied += static_cast<std::size_t>(written);
        }
        return ChunkResult::Copied;
    }

public:
    int error() const { return error_; }

private:
    int source_;
    int destination_;
    bool useKernel_;
    std::unique_ptr<char[]> buffer_;
    int error_ = 0;
};

// A run of data in the source, [start, end).
struct Extent {
    std::uint64_t start;
    std::uint64_t end;
};

// The runs of data the file system reports among the source's first size bytes, in order: what
// lies between them is a hole, read as zeros, which the copy leaves a hole. A file system that
// does not report holes gives one run over the whole file, which is copied as it stands.
std::vector<Extent> dataExtents(int source, std::uint64_t size) {
    const std::vector<Extent> whole{{0, size}};
    std::vector<Extent> extents;
    std::uint64_t at = 0;
    while (at < size) {
        const off_t data = sys::lseek(source, static_cast<off_t>(at), SEEK_DATA);
        if (data < 0) {
            // No data from here on: the rest is a hole. Any other refusal tells nothing.
            return errno == ENXIO ? extents : whole;
        }
        if (static_cast<std::uint64_t>(data) >= size)
            break;
        const off_t hole = sys::lseek(source, data, SEEK_HOLE);
        if (hole <= data)
            return whole;
        extents.push_back(
            {static_cast<std::uint64_t>(data), std::min(static_cast<std::uint64_t>(hole), size)});
        at = static_cast<std::uint64_t>(hole);
    }
    return extents;
}

// Copies the size bytes the source held when it was opened into the destination's temporary
// file, its runs of data a chunk at a time, then gives the destination that size, so that the
// source's holes stay holes. An end of the source before them is a source that changed.
// failure tells where and why a read or a write failed.
CopyStatus copyChunks(int source, int destination, std::uint64_t size, bool holeFree,
                      std::uint64_t &bytesCopied, WriteFailure &failure) {
    ChunkCopier copier(source, destination);
    const std::vector<Extent> extents =
        holeFree ? std::vector<Extent>{{0, size}} : dataExtents(source, size);
    for (const Extent &extent : extents) {
        std::uint64_t at = extent.start;
        while (at < extent.end) {
            const auto chunk =
                static_cast<std::size_t>(std::min<std::uint64_t>(extent.end - at, COPY_CHUNK_SIZE));
            std::size_t copied = 0;
            const ChunkResult result = copier.copy(at, chunk, copied);
            at += copied;
            bytesCopied += copied;
            switch (result) {
            case ChunkResult::Copied: break;
            case ChunkResult::End: failure = {WriteStep::Read, 0}; return CopyStatus::SourceChanged;
            case ChunkResult::ReadFailed:
                failure = {WriteStep::Read, copier.error()};
                return CopyStatus::ReadFailed;
            case ChunkResult::WriteFailed:
                failure = {WriteStep::Write, copier.error()};
                return CopyStatus::WriteFailed;
            }
        }
    }
    // A hole at the end is no write: the size gives it to the destination. A new file that ends
    // in data has its size already.
    const bool endsInHole = extents.empty() ? size > 0 : extents.back().end < size;
    if (endsInHole && sys::ftruncate(destination, static_cast<off_t>(size)) != 0) {
        failure = {WriteStep::Write, errno};
        return CopyStatus::WriteFailed;
    }
    bytesCopied = size;
    return CopyStatus::Copied;
}

} // namespace

CopyOutcome copyWholeFile(std::string_view sourceHostPath, std::string_view destHostPath,
                          const DestinationSeen &seen, bool lookAfterLanding) {
    detail::FileStamp opened;
    bool holeFree = false;
    errno = 0;
    Descriptor source(detail::openRegularFile(sourceHostPath, opened, &holeFree));
    // What is no regular file is not there for the export, as a missing file is not.
    if (source.get() < 0)
        return {
            CopyStatus::SourceMissing, 0, {WriteStep::Read, errno != 0 ? errno : ENOENT}, {}, {}};
    // Exactly the bytes the copy would write are there already: the file stays as it is, its
    // identity and times included, and nothing is written or renamed.
    const bool sameBytes =
        detail::destinationHoldsSameBytes(destHostPath, source.get(), opened.size, seen);
    if (sameBytes && detail::unchangedSince(source.get(), opened))
        return {CopyStatus::Unchanged, 0, {}, detail::stateOf(opened), std::nullopt};
    std::error_code error;
    WrittenFile destination = WrittenFile::create(destHostPath, error);
    if (error)
        return {CopyStatus::WriteFailed, 0, {WriteStep::Create, error.value()}, {}, {}};
    CopyOutcome outcome{CopyStatus::Copied, 0, {}, {}, {}};
    outcome.status = copyChunks(source.get(), destination.descriptor(), opened.size, holeFree,
                                outcome.bytesCopied, outcome.failure);
    // A source written to while it was copied may have changed in what was copied already, or
    // grown past it: the copy would be a mix of two files.
    if (outcome.status == CopyStatus::Copied && !detail::unchangedSince(source.get(), opened)) {
        outcome.status = CopyStatus::SourceChanged;
        outcome.failure = {WriteStep::Read, 0};
    }
    if (outcome.status == CopyStatus::Copied) {
        if (const std::error_code landing =
                destination.land(lookAfterLanding ? &outcome.landed : nullptr)) {
            outcome.status = CopyStatus::WriteFailed;
            outcome.failure = {WriteStep::Land, landing.value()};
        } else {
            outcome.sourceRead = detail::stateOf(opened);
        }
    }
    return outcome;
}

} // namespace platform
