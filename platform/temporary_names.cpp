#include "platform/native_file.h"
#include "platform/platform.h"
#include "platform/system_calls.h"
#include "platform/unique_names.h"

#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Hidden beside their destination, and named so that they are never taken for one of the
// export's own files.
constexpr std::string_view PREFIX = ".zr-";
constexpr std::string_view SUFFIX = ".part";
// Longer than any write takes between naming a file and landing it.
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

// ".zr-<host>-": where this host's temporary names begin.
std::string hostPrefix() {
    std::string prefix(PREFIX);
    prefix += hostName();
    prefix += '-';
    return prefix;
}

// The process that named a temporary file of this host: the pid in
// ".zr-<host>-<pid>-XXXXXX.part", or 0 when the name is not of that pattern.
pid_t writerOf(std::string_view name) {
    const std::string prefix = hostPrefix();
    if (!name.starts_with(prefix) || !name.ends_with(SUFFIX))
        return 0;
    name.remove_prefix(prefix.size());
    name.remove_suffix(SUFFIX.size());
    if (name.size() < detail::UNIQUE_STEM_LENGTH + 2 ||
        name[name.size() - detail::UNIQUE_STEM_LENGTH - 1] != '-')
        return 0;
    const std::string_view stem = name.substr(name.size() - detail::UNIQUE_STEM_LENGTH);
    const std::string_view digits = name.substr(0, name.size() - detail::UNIQUE_STEM_LENGTH - 1);
    for (const char c : stem) {
        if (!detail::isUniqueStemCharacter(c))
            return 0;
    }
    if (digits.front() == '0')
        return 0;
    long long pid = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9' || pid > INT_MAX / 10)
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid > INT_MAX ? 0 : static_cast<pid_t>(pid);
}

bool processRuns(pid_t pid) { return sys::kill(pid, 0) == 0 || errno != ESRCH; }

} // namespace

std::string detail::temporaryNamePrefix() {
    return hostPrefix() + std::to_string(::getpid()) + '-';
}

std::string_view detail::temporaryNameSuffix() { return SUFFIX; }

bool isTemporaryName(std::string_view name) {
    return name.starts_with(PREFIX) && name.ends_with(SUFFIX);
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
        const pid_t writer = writerOf(name);
        if (writer == 0 || processRuns(writer))
            continue;
        struct stat info {};
        if (sys::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || now - info.st_mtim.tv_sec <= STALE_AFTER_SECONDS)
            continue;
        if (sys::unlinkat(folder, name.c_str(), 0) == 0)
            ++removed;
    }
    sys::close(folder);
    return removed;
}

} // namespace platform
