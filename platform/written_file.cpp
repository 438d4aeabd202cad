#include "platform/late_release.h"
#include "platform/native_file.h"
#include "platform/platform.h"
#include "platform/system_calls.h"
#include "platform/unique_names.h"
#include "platform/unnamed_files.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

// Up to and with the last '/'; empty without a folder.
std::string folderOf(const std::string &nativePath) {
    return nativePath.substr(0, nativePath.size() - nativeFileNameOf(nativePath).size());
}

} // namespace

WrittenFile::WrittenFile(WrittenFile &&other) noexcept
    : fd_(std::exchange(other.fd_, -1)), stream_(std::exchange(other.stream_, nullptr)),
      destination_(std::exchange(other.destination_, {})),
      temporary_(std::exchange(other.temporary_, {})) {}

WrittenFile &WrittenFile::operator=(WrittenFile &&other) noexcept {
    if (this != &other) {
        discard();
        fd_ = std::exchange(other.fd_, -1);
        stream_ = std::exchange(other.stream_, nullptr);
        destination_ = std::exchange(other.destination_, {});
        temporary_ = std::exchange(other.temporary_, {});
    }
    return *this;
}

WrittenFile WrittenFile::create(std::string_view hostPath, std::error_code &error) {
    error.clear();
    WrittenFile file;
    std::string destination = toNativePath(hostPath);
    const std::string folder = folderOf(destination);
    if (folder.size() == destination.size()) {
        error = std::make_error_code(std::errc::is_a_directory); // it ends in a separator
        return file;
    }
    if (detail::unnamedFilesMayBeUsed()) {
        // 0666: the kernel applies the umask (or the folder's default ACL) as for any new file.
        const int fd =
            sys::open(folder.empty() ? "." : folder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
        if (fd >= 0) {
            file.fd_ = fd;
            file.destination_ = std::move(destination);
            return file;
        }
        // Only a file system without unnamed files is worth the named way; a missing folder
        // has room for neither.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error = lastError();
            return file;
        }
    }
    std::string name;
    const int fd = detail::createUniqueFile(folder, detail::temporaryNamePrefix(),
                                            detail::temporaryNameSuffix(), name, error);
    if (fd >= 0) {
        file.fd_ = fd;
        file.destination_ = std::move(destination);
        file.temporary_ = folder + name;
    }
    return file;
}

std::FILE *WrittenFile::stream() {
    if (stream_ == nullptr && fd_ >= 0)
        stream_ = sys::fdopen(fd_, "wb");
    return stream_;
}

std::error_code WrittenFile::close() {
    const bool closed = stream_ != nullptr ? sys::fclose(stream_) == 0 : sys::close(fd_) == 0;
    const std::error_code error = closed ? std::error_code() : lastError();
    stream_ = nullptr;
    fd_ = -1;
    return error;
}

std::error_code WrittenFile::land(std::optional<NameState> *landed) {
    if (landed != nullptr)
        landed->reset();
    if (!isOpen())
        return std::make_error_code(std::errc::bad_file_descriptor);
    std::error_code error;
    if (stream_ != nullptr && sys::fflush(stream_) != 0) {
        // What did not reach the file must not land.
        error = lastError();
        close();
    } else {
        error = temporary_.empty() ? landUnnamed(landed) : landNamed(landed);
    }
    discard();
    return error;
}

// Closes the file, then renames its temporary name over the destination. The file replaced
// there, if any, is held through the rename, so that it is freed on the release thread. The
// state asked for is the name's after the rename, when it still holds the file written.
std::error_code WrittenFile::landNamed(std::optional<NameState> *landed) {
    struct stat written {};
    const bool lookedAt = landed != nullptr && sys::fstat(fd_, &written) == 0;
    if (const std::error_code error = close())
        return error;
    const int replaced = sys::open(destination_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (sys::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        const std::error_code error = lastError();
        if (replaced >= 0)
            sys::close(replaced);
        return error;
    }
    if (replaced >= 0)
        detail::releaseLater(replaced);
    temporary_.clear();
    if (lookedAt) {
        const std::optional<NameState> now = nameStateAt(destination_.c_str());
        if (now && now->identity == detail::nameStateOf(written).identity)
            *landed = now;
    }
    return {};
}

std::error_code WrittenFile::landUnnamed(std::optional<NameState> *landed) {
    std::error_code error = detail::linkUnnamedFile(fd_, destination_);
    if (!error) {
        // The link gave the file its name and its last change time: what the open file shows
        // now is what the name holds.
        struct stat linked {};
        const bool lookedAt = landed != nullptr && sys::fstat(fd_, &linked) == 0;
        // The name was free: a file that does not close well is taken back, and the name
        // holds nothing again, as before.
        error = close();
        if (error)
            sys::unlink(destination_.c_str());
        else if (lookedAt)
            *landed = detail::nameStateOf(linked);
        return error;
    }
    if (error == std::errc::file_exists) {
        // The name holds a file (or a link, or a folder): the new file takes a temporary name
        // first, which the rename then puts over it whole.
        const std::string folder = folderOf(destination_);
        std::string name;
        error = detail::claimUniqueName(
            detail::temporaryNamePrefix(), detail::temporaryNameSuffix(),
            [this, &folder](const std::string &candidate) {
                return detail::linkUnnamedFile(fd_, folder + candidate);
            },
            name);
        if (!error) {
            temporary_ = folder + name;
            return landNamed(landed);
        }
    }
    close();
    return error;
}

void WrittenFile::discard() {
    if (stream_ != nullptr)
        sys::fclose(stream_);
    else if (fd_ >= 0)
        sys::close(fd_);
    stream_ = nullptr;
    fd_ = -1;
    if (!temporary_.empty())
        sys::unlink(temporary_.c_str());
    temporary_.clear();
    destination_.clear();
}

} // namespace platform
