// A file's name in the site's store: its SHA-256 and its size, so that one content is stored
// once whatever its name, and a file is never taken for another.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <sys/types.h>

namespace zrhost::delivery {

// SHA-256 over bytes given in pieces.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(const void *bytes, std::size_t size);
    // The digest of everything added, as 64 lowercase hex digits; the hash starts over.
    std::string hexDigest();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

struct ContentKey {
    std::string sha256; // 64 lowercase hex digits
    std::uint64_t size = 0;
    // "SHA256-SIZE": the file's name in the store.
    std::string storeName() const { return sha256 + "-" + std::to_string(size); }
    friend bool operator==(const ContentKey &, const ContentKey &) = default;
};

// What identifies a file's content without reading it: a file whose identity, size and times
// are unchanged still holds the bytes it held.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    friend bool operator==(const FileState &, const FileState &) = default;
};

// The state of a regular file, read without following a link at its name; else why not.
std::variant<FileState, std::string> fileStateOf(const std::string &nativePath);

struct HashedFile {
    ContentKey key;
    FileState state; // before and after the read, which must agree
};

// Reads the regular file once, hashing it; else why not (it is no regular file, cannot be
// read, or changed while it was read).
std::variant<HashedFile, std::string> hashFile(const std::string &nativePath);

} // namespace zrhost::delivery
