#include "platform/fault_injection.h"
#include "platform/native_file.h"
#include "platform/platform.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

bool isFolder(const std::string &nativePath) {
    struct stat info {};
    return ::stat(nativePath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makeOneLevel(const std::string &nativePath) {
    if (detail::injectedFault(Operation::MakeDirectory))
        return false;
    if (::mkdir(nativePath.c_str(), 0777) == 0)
        return true;
    return errno == EEXIST && isFolder(nativePath);
}

// Attempts before giving up on a folder where every candidate name is taken.
constexpr int RESERVE_ATTEMPTS = 1000;

std::string candidateStem() {
    static std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof digits - 2);
    std::string stem = "zr";
    for (int i = 0; i < 6; ++i)
        stem += digits[pick(generator)];
    return stem;
}

} // namespace

std::FILE *detail::openNativeFile(std::string_view hostPath, const char *mode) {
    const std::string native = toNativePath(hostPath);
    std::FILE *file = std::fopen(native.c_str(), mode);
    if (file == nullptr)
        return nullptr;
    struct stat info {};
    if (::fstat(::fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

bool detail::closeNativeFile(std::FILE *&file, bool &failed) {
    if (file == nullptr)
        return false;
    const bool closed = std::fclose(file) == 0;
    file = nullptr;
    if (detail::injectedFault(Operation::Close) || !closed)
        failed = true;
    return !failed;
}

bool makeDirectory(std::string_view hostPath) { return makeOneLevel(toNativePath(hostPath)); }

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
    if (native.back() == '/')
        return true;
    return makeOneLevel(native);
}

bool removeFile(std::string_view hostPath) {
    if (detail::injectedFault(Operation::RemoveFile))
        return false;
    return ::unlink(toNativePath(hostPath).c_str()) == 0;
}

bool canOpenForReading(std::string_view hostPath) {
    if (detail::injectedFault(Operation::OpenRead))
        return false;
    std::FILE *file = detail::openNativeFile(hostPath, "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

std::optional<std::string> reserveUniqueFile(std::string_view hostFolder, std::string_view suffix) {
    if (detail::injectedFault(Operation::ReserveFile))
        return std::nullopt;
    std::string prefix(hostFolder);
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/')
        prefix += '\\';
    for (int attempt = 0; attempt < RESERVE_ATTEMPTS; ++attempt) {
        std::string hostPath = prefix + candidateStem();
        hostPath += suffix;
        const int fd = ::open(toNativePath(hostPath).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            ::close(fd);
            return hostPath;
        }
        if (errno != EEXIST)
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace platform
