/*
 * Hashes files and records their metadata, so that content can be named by its digest and a file
 * recognised later as unchanged. Both ways of getting a file's state fill the same fields, so a
 * state kept from hashing can be compared with one taken later by path. Failures come back as text
 * in the variant.
 */
#include "standin/delivery/content_key.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zrhost::delivery {

struct Sha256::Context {
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>()) {
    EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr);
}

// Defined here, where Context is complete, because unique_ptr cannot delete an incomplete type.
Sha256::~Sha256() = default;

void Sha256::add(const void *bytes, std::size_t size) {
    EVP_DigestUpdate(context_->md, bytes, size);
}

std::string Sha256::hexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context_->md, digest, &length);
    // A finished context takes no more data until it is initialised again; this lets the object be
    // reused.
    EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        // The high four bits come first: 0xA7 gives "a7".
        hex += HEX[digest[i] >> 4];
        hex += HEX[digest[i] & 0xF];
    }
    return hex;
}

namespace {

// Times are joined into one count of nanoseconds: 2 s and 5 ns give 2000000005. The cast makes the
// multiplication 64-bit.
FileState stateOf(const struct stat &status) {
    return {status.st_dev, status.st_ino, static_cast<std::uint64_t>(status.st_size),
            static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec,
            static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec};
}

} // namespace

std::variant<FileState, std::string> fileStateOf(const std::string &nativePath) {
    struct stat status {};
    if (::lstat(nativePath.c_str(), &status) != 0) {
        return std::string(std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        return std::string("not a regular file");
    }
    return stateOf(status);
}

std::variant<HashedFile, std::string> hashFile(const std::string &nativePath) {
    // O_NOFOLLOW makes a link at the name fail, and O_NONBLOCK keeps the open from waiting on a
    // pipe without a writer, which the check below then refuses.
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        return std::string(std::strerror(errno));
    }
    struct stat before {};
    if (::fstat(fd, &before) != 0 || !S_ISREG(before.st_mode)) {
        ::close(fd);
        return std::string("not a regular file");
    }
    Sha256 hash;
    std::vector<char> buffer(1 << 20);
    std::uint64_t size = 0;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            // The text is taken before close, which may change errno.
            const std::string reason = std::strerror(errno);
            ::close(fd);
            return reason;
        }
        if (got == 0) {
            break;
        }
        hash.add(buffer.data(), static_cast<std::size_t>(got));
        size += static_cast<std::uint64_t>(got);
    }
    struct stat after {};
    const bool statted = ::fstat(fd, &after) == 0;
    ::close(fd);
    // The byte count is compared too: equal states of 10 bytes with only 8 read are still refused.
    if (!statted || stateOf(before) != stateOf(after) || size != stateOf(after).size) {
        return std::string("changed while it was read");
    }
    return HashedFile{{hash.hexDigest(), size}, stateOf(after)};
}

} // namespace zrhost::delivery
