/*
 * Opens, creates and removes files and folders by host path, which toNativePath converts before
 * each system call. Reading goes through openRegularFile, which admits regular files only and
 * fills a FileStamp; unchangedSince later compares the same descriptor with that stamp.
 * Descriptors it returns are non-blocking, so a reader either retries through readsMayBlock or
 * clears the flag first, as openFileForReading does. New files come from createUniqueFile, whose
 * caller owns the descriptor.
 */
#include "platform/native_file.h"
#include "platform/platform.h"
#include "platform/system_calls.h"
#include "platform/unique_names.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool isFolder(const std::string &nativePath) {
    struct stat info {};
    return sys::stat(nativePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A folder that is there already is a success, also when another process made it a moment ago.
// EEXIST alone is not enough, since a plain file of that name gives it too.
bool makeOneLevel(const std::string &nativePath) {
    if (sys::mkdir(nativePath.c_str(), 0777) == 0)
        return true;
    return errno == EEXIST && isFolder(nativePath);
}

detail::FileStamp stampOf(const struct stat &info) {
    return {static_cast<std::uint64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec),
            static_cast<std::int64_t>(info.st_mtim.tv_nsec),
            static_cast<std::int64_t>(info.st_ctim.tv_sec),
            static_cast<std::int64_t>(info.st_ctim.tv_nsec),
            {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)}};
}

} // namespace

// The open itself does not wait (a FIFO without a writer would block it); a descriptor that
// does not name a regular file is closed at once.
int detail::openRegularFile(std::string_view hostPath, FileStamp &stamp, bool *holeFree) {
    const int fd =
        sys::open(toNativePath(hostPath).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    // For something other than a regular file fstat succeeds and sets no errno. BinaryFile::open
    // and copyWholeFile therefore clear errno before the call and take a zero afterwards as
    // ENOENT.
    if (sys::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        sys::close(fd);
        return -1;
    }
    stamp = stampOf(info);
    // True only for a file with blocks allocated that fits in one block: 3000 bytes with a block
    // size of 4096. False means not known, and copyChunks then asks the file system for the runs
    // of data.
    if (holeFree != nullptr)
        *holeFree = info.st_blocks > 0 && info.st_size <= info.st_blksize;
    return fd;
}

// Asks the open descriptor, not the path. A failed fstat counts as a change.
bool detail::unchangedSince(int fd, const FileStamp &stamp) {
    struct stat info {};
    return sys::fstat(fd, &info) == 0 && stampOf(info) == stamp;
}

// True tells the caller to repeat the read, which now waits for its data. For any other error
// fcntl is not called, so errno still holds the read's reason when the caller reports it.
bool detail::readsMayBlock(int fd, int error) {
    // F_SETFL changes only the status flags, of which the open set none but O_NONBLOCK.
    return error == EAGAIN && sys::fcntl(fd, F_SETFL, 0) == 0;
}

std::FILE *detail::openFileForReading(std::string_view hostPath) {
    FileStamp stamp;
    const int fd = detail::openRegularFile(hostPath, stamp);
    // A stream reads as usual, blocking.
    if (fd < 0 || sys::fcntl(fd, F_SETFL, 0) != 0) {
        if (fd >= 0)
            sys::close(fd);
        return nullptr;
    }
    std::FILE *file = sys::fdopen(fd, "rb");
    // Only a successful fdopen takes the descriptor over; after a failure it is still to be closed
    // here.
    if (file == nullptr)
        sys::close(fd);
    return file;
}

// The name is appended to nativeFolder as it stands, so the folder must be empty or end in a
// separator. O_EXCL refuses a name that exists, so no existing file is ever opened or truncated.
// The result is -1 when no file was created, with the reason in error.
int detail::createUniqueFile(const std::string &nativeFolder, std::string_view namePrefix,
                             std::string_view suffix, std::string &createdName,
                             std::error_code &error) {
    int fd = -1;
    error = claimUniqueName(
        namePrefix, suffix,
        [&](const std::string &name) {
            // 0666: the kernel applies the umask (or the folder's default ACL) as for any new file.
            fd = sys::open((nativeFolder + name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                           0666);
            return fd >= 0 ? std::error_code() : std::error_code(errno, std::generic_category());
        },
        createdName);
    return fd;
}

bool makeDirectory(std::string_view hostPath) { return makeOneLevel(toNativePath(hostPath)); }

// Levels made before a failure stay. For "/a//b/c" the loop makes "/a", skips the second slash,
// makes "/a//b", and the last line makes the whole path.
bool makeDirectories(std::string_view hostPath) {
    const std::string native = toNativePath(hostPath);
    if (native.empty())
        return false;
    // Each prefix that ends before a separator is one level; the root itself is skipped.
    for (std::size_t end = native.find('/', 1); end != std::string::npos;
         end = native.find('/', end + 1)) {
        if (native[end - 1] == '/')
            continue;
        if (!makeOneLevel(native.substr(0, end)))
            return false;
    }
    // With a trailing separator the loop has made the last level already.
    if (native.back() == '/')
        return true;
    return makeOneLevel(native);
}

bool removeFile(std::string_view hostPath) {
    return sys::unlink(toNativePath(hostPath).c_str()) == 0;
}

bool canOpenForReading(std::string_view hostPath) {
    return readableFileIdentity(hostPath).has_value();
}

std::optional<FileIdentity> readableFileIdentity(std::string_view hostPath) {
    const std::optional<NameState> state = readableFileState(hostPath);
    return state ? std::optional(state->identity) : std::nullopt;
}

// Really opens the file, so the answer covers permissions as well as existence, and a folder gives
// nullopt.
std::optional<NameState> readableFileState(std::string_view hostPath) {
    // Only opened to be closed: it need not leave non-blocking mode.
    detail::FileStamp stamp;
    const int fd = detail::openRegularFile(hostPath, stamp);
    if (fd < 0)
        return std::nullopt;
    sys::close(fd);
    return detail::stateOf(stamp);
}

// The final true marks a regular file, which holds because openRegularFile fills a stamp for
// nothing else.
NameState detail::stateOf(const FileStamp &stamp) {
    constexpr std::int64_t NS = 1'000'000'000;
    return NameState{stamp.identity, stamp.size,
                     stamp.modifiedSeconds * NS + stamp.modifiedNanoseconds,
                     stamp.changedSeconds * NS + stamp.changedNanoseconds, true};
}

// The empty file stays on disk to hold the name, and removing it is up to the caller. The path
// returned is in host form, though the file is created through the native one.
std::optional<std::string> reserveUniqueFile(std::string_view hostFolder, std::string_view suffix,
                                             std::error_code *error) {
    std::error_code unasked;
    std::error_code &told = error != nullptr ? *error : unasked;
    told.clear();
    std::string prefix(hostFolder);
    // An empty folder gets no separator, which would turn a relative name into one at the root.
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/')
        prefix += '\\';
    std::string name;
    const int fd = detail::createUniqueFile(toNativePath(prefix), detail::temporaryNamePrefix(),
                                            suffix, name, told);
    if (fd < 0)
        return std::nullopt;
    sys::close(fd);
    return prefix + name;
}

} // namespace platform
