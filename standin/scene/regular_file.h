// Files as the host loads them: regular files only, opened without blocking (a FIFO or a device
// is not a file the host would load, and opening one must not hang), read at offsets that are
// checked before anything is read.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace standin {

class RegularFile {
public:
    // None when nativePath is not an existing regular file that can be opened for reading.
    static std::optional<RegularFile> open(const std::string &nativePath);

    RegularFile(RegularFile &&other) noexcept;
    RegularFile &operator=(RegularFile &&other) noexcept;
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;
    ~RegularFile();

    // The size when the file was opened.
    std::uint64_t size() const { return size_; }

    // Fills bytes from offset; false when they do not all lie within size() or cannot be read.
    bool read(std::uint64_t offset, std::span<std::uint8_t> bytes) const;

private:
    RegularFile(int descriptor, std::uint64_t size) : descriptor_(descriptor), size_(size) {}

    int descriptor_ = -1;
    std::uint64_t size_ = 0;
};

// The whole file as it was when opened: what the host loads of a scene or an object. None when
// it is not a regular file (a folder, a FIFO, a device) or cannot be read.
std::optional<std::string> readRegularFile(const std::string &nativePath);

// Why readRegularFile could not read the file, in the system's words ("No such file or
// directory", "Is a directory"); a FIFO or a device is "not a regular file".
std::string unreadableReason(const std::string &nativePath);

} // namespace standin
