// Files that verify compares: regular files only, opened without blocking (a FIFO or a device
// is not a file the host would load, and opening one must not hang), read in blocks at offsets
// that are checked before anything is read, so no comparison holds a whole file in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace standin {

// The most bytes a comparison reads from one file at a time.
inline constexpr std::size_t FILE_BLOCK_SIZE = 65536;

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

struct RangeComparison {
    std::uint64_t bytesCompared = 0;         // bytes found equal
    std::optional<std::uint64_t> difference; // offset of the first unequal byte in the range
    bool readFailed = false;                 // a block could not be read from either file
    bool equal() const { return !difference && !readFailed; }
};

// The whole file as it was when opened: what the host loads of a scene or an object. None when
// it is not a regular file (a folder, a FIFO, a device) or cannot be read.
std::optional<std::string> readRegularFile(const std::string &nativePath);

// Why readRegularFile could not read the file, in the system's words ("No such file or
// directory", "Is a directory"); a FIFO or a device is "not a regular file".
std::string unreadableReason(const std::string &nativePath);

// Compares length bytes of a from offsetA with length bytes of b from offsetB, block by block.
RangeComparison compareRanges(const RegularFile &a, std::uint64_t offsetA, const RegularFile &b,
                              std::uint64_t offsetB, std::uint64_t length);

// The offset of the first zero byte in [offset, end) of file, read in blocks; none when there
// is none or it cannot be read.
std::optional<std::uint64_t> findZeroByte(const RegularFile &file, std::uint64_t offset,
                                          std::uint64_t end);

} // namespace standin
