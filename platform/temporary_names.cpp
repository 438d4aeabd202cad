#include "platform/native_file.h"
#include "platform/platform.h"
#include "platform/system_calls.h"
#include "platform/unique_names.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Hidden beside their destination, and named so that they are never taken for one of the
// export's own files.
constexpr std::string_view PREFIX = ".zr-";
constexpr std::string_view SUFFIX = ".part";
// Longer than any write takes between two of its writes: a file of another host's writer that
// has not been written to for this long is taken to be left behind.
constexpr std::time_t STALE_AFTER_SECONDS = 10 * 60;

// The host's name as it stands in a file name: nothing in it may separate folders.
const std::string &hostName() {
    static const std::string name = [] {
        char buffer[HOST_NAME_MAX + 1] = {};
        if (sys::gethostname(buffer, sizeof buffer - 1) != 0 || buffer[0] == '\0')
            return std::string("unknown");
        std::string cleaned(buffer);
        for (char &c : cleaned) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '/' || byte < 0x20 || byte >= 0x7F)
                c = '_';
        }
        return cleaned;
    }();
    return name;
}

// The writer a temporary name carries.
struct Writer {
    std::string_view host;
    pid_t pid = 0;
};

// The suffix of one of the temporary names that carry their writer, or nothing.
std::optional<std::string_view> temporarySuffixOf(std::string_view name) {
    for (const std::string_view suffix : {SUFFIX, WORKING_COPY_SUFFIX}) {
        if (name.ends_with(suffix))
            return suffix;
    }
    return std::nullopt;
}

// The writer of a name of the pattern ".zr-<host>-<pid>-XXXXXX" followed by a written file's or a
// working copy's suffix, or nothing for any other name. Read from its end, since a host's name
// may hold '-' and the stem and the pid do not.
std::optional<Writer> writerOf(std::string_view name) {
    const std::optional<std::string_view> suffix = temporarySuffixOf(name);
    if (!name.starts_with(PREFIX) || !suffix)
        return std::nullopt;
    name.remove_prefix(PREFIX.size());
    name.remove_suffix(suffix->size());
    if (name.size() < detail::UNIQUE_STEM_LENGTH + 1)
        return std::nullopt;
    for (const char c : name.substr(name.size() - detail::UNIQUE_STEM_LENGTH)) {
        if (!detail::isUniqueStemCharacter(c))
            return std::nullopt;
    }
    name.remove_suffix(detail::UNIQUE_STEM_LENGTH);
    if (!name.ends_with('-'))
        return std::nullopt;
    name.remove_suffix(1);
    const std::size_t dash = name.rfind('-');
    if (dash == std::string_view::npos || dash == 0)
        return std::nullopt;
    const std::string_view digits = name.substr(dash + 1);
    if (digits.empty() || digits.front() == '0')
        return std::nullopt;
    long long pid = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9' || pid > INT_MAX / 10)
            return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    if (pid > INT_MAX)
        return std::nullopt;
    return Writer{name.substr(0, dash), static_cast<pid_t>(pid)};
}

bool processRuns(pid_t pid) { return sys::kill(pid, 0) == 0 || errno != ESRCH; }

} // namespace

std::string detail::temporaryNamePrefix() {
    std::string prefix(PREFIX);
    prefix += hostName();
    prefix += '-';
    prefix += std::to_string(::getpid());
    prefix += '-';
    return prefix;
}

std::string_view detail::temporaryNameSuffix() { return SUFFIX; }

bool isTemporaryName(std::string_view name) {
    return name.starts_with(PREFIX) && temporarySuffixOf(name).has_value();
}

bool removeOwnWorkingCopy(std::string_view hostPath) {
    const std::string_view name = fileNameOf(hostPath);
    const std::optional<Writer> writer = writerOf(name);
    if (!writer || !name.ends_with(WORKING_COPY_SUFFIX) || writer->host != hostName() ||
        writer->pid != ::getpid())
        return false;
    const std::string native = toNativePath(hostPath);
    struct stat info {};
    return sys::lstat(native.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           sys::unlink(native.c_str()) == 0;
}

std::size_t removeStaleTemporaryFiles(std::string_view hostFolder,
                                      const std::vector<std::string> &names) {
    const std::string native = toNativePath(hostFolder);
    const int folder =
        sys::open(native.empty() ? "." : native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return 0;
    const std::time_t now = std::time(nullptr);
    std::size_t removed = 0;
    for (const std::string &name : names) {
        const std::optional<Writer> writer = writerOf(name);
        if (!writer)
            continue;
        // This host's writer is known to have ended when no process runs under its id; another
        // host's cannot be seen from here, so only the file's age tells.
        const bool thisHost = writer->host == hostName();
        if (thisHost && processRuns(writer->pid))
            continue;
        struct stat info {};
        if (sys::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) ||
            (!thisHost && now - info.st_mtim.tv_sec <= STALE_AFTER_SECONDS))
            continue;
        if (sys::unlinkat(folder, name.c_str(), 0) == 0)
            ++removed;
    }
    sys::close(folder);
    return removed;
}

} // namespace platform
