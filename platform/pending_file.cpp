#include "platform/fault_injection.h"
#include "platform/native_file.h"
#include "platform/platform.h"
#include "platform/unique_names.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

// An unnamed file is given a name through its descriptor; kernels that allow that only to
// privileged processes are served through the descriptor's entry in /proc.
bool unnamedFilesCanLand() {
    static const bool available = ::access("/proc/self/fd", X_OK) == 0;
    return available;
}

bool linkUnnamed(int fd, const std::string &nativePath) {
    if (::linkat(fd, "", AT_FDCWD, nativePath.c_str(), AT_EMPTY_PATH) == 0)
        return true;
    if (errno != EPERM && errno != ENOENT)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    return ::linkat(AT_FDCWD, link, AT_FDCWD, nativePath.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

std::string folderOf(const std::string &nativePath) {
    return nativePath.substr(0, nativePath.rfind('/') + 1); // empty without a folder
}

// Gives the unnamed file a reserved temporary name beside its destination.
bool nameUnnamed(int fd, detail::PendingFile &pending) {
    const std::string folder = folderOf(pending.destination);
    std::string name;
    const std::error_code error = detail::claimUniqueName(
        detail::temporaryNamePrefix(), detail::temporaryNameSuffix(),
        [fd, &folder](const std::string &candidate) {
            return linkUnnamed(fd, folder + candidate)
                       ? std::error_code()
                       : std::error_code(errno, std::generic_category());
        },
        name);
    if (error) {
        errno = error.value();
        return false;
    }
    pending.temporary = folder + name;
    pending.unnamed = false;
    return true;
}

// Closes the file, then renames its temporary name over the destination.
bool landNamed(detail::PendingFile &pending, const std::function<bool()> &closeFile) {
    const bool landed =
        closeFile() && std::rename(pending.temporary.c_str(), pending.destination.c_str()) == 0;
    if (landed)
        pending.temporary.clear();
    return landed;
}

} // namespace

int detail::createPendingFile(std::string_view hostPath, PendingFile &pending) {
    discardPendingFile(pending);
    std::string destination = toNativePath(hostPath);
    const std::string folder = folderOf(destination);
    if (folder.size() == destination.size()) {
        errno = EISDIR; // a name that ends in a separator names a folder
        return -1;
    }
    if (unnamedFilesCanLand() && !injectedFault(Operation::UnnamedFile)) {
        // 0666: the kernel applies the umask (or the folder's default ACL) as for any new file.
        const int fd =
            ::open(folder.empty() ? "." : folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
        if (fd >= 0) {
            pending.destination = std::move(destination);
            pending.unnamed = true;
            return fd;
        }
        // Only a file system without unnamed files is worth the named way; a missing folder
        // has room for neither.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return -1;
    }
    std::string name;
    std::error_code error;
    const int fd =
        createUniqueFile(folder, temporaryNamePrefix(), temporaryNameSuffix(), name, error);
    if (fd < 0) {
        errno = error.value();
        return -1;
    }
    pending.temporary = folder + name;
    pending.destination = std::move(destination);
    return fd;
}

bool detail::writeToStream(std::FILE *file, const void *data, std::size_t count) {
    if (injectedFault(Operation::Write))
        return false;
    if (injectedFault(Operation::ShortWrite)) {
        std::fwrite(data, 1, count / 2, file);
        return false;
    }
    return count == 0 || std::fwrite(data, 1, count, file) == count;
}

bool detail::landPendingFile(PendingFile &pending, int fd, const std::function<bool()> &closeFile) {
    bool landed = false;
    if (pending.destination.empty() || injectedFault(Operation::Rename)) {
        closeFile();
        errno = EIO;
    } else if (!pending.unnamed) {
        landed = landNamed(pending, closeFile);
    } else if (linkUnnamed(fd, pending.destination)) {
        // The name was free: a file that does not close well is taken back, and the name
        // holds nothing again, as before.
        landed = closeFile();
        if (!landed)
            ::unlink(pending.destination.c_str());
    } else if (errno == EEXIST && nameUnnamed(fd, pending)) {
        // The name holds a file (or a link, or a folder): the new file replaces it whole.
        landed = landNamed(pending, closeFile);
    } else {
        closeFile();
    }
    // Removing the temporary file must not hide why the landing failed.
    const int error = errno;
    discardPendingFile(pending);
    errno = error;
    return landed;
}

void detail::discardPendingFile(PendingFile &pending) {
    if (!pending.temporary.empty())
        ::unlink(pending.temporary.c_str());
    pending = PendingFile{};
}

} // namespace platform
