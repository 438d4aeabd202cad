// Comparing files verify opened as the host loads them, in blocks read at offsets that are
// checked before anything is read, so no comparison holds a whole file in memory.
#pragma once

#include <cstdint>
#include <optional>

#include "standin/scene/regular_file.h"

namespace standin {

// The most bytes a comparison reads from one file at a time.
inline constexpr std::size_t FILE_BLOCK_SIZE = 65536;

struct RangeComparison {
    std::uint64_t bytesCompared = 0;         // bytes found equal
    std::optional<std::uint64_t> difference; // offset of the first unequal byte in the range
    bool readFailed = false;                 // a block could not be read from either file
    bool equal() const { return !difference && !readFailed; }
};

// Compares length bytes of a from offsetA with length bytes of b from offsetB, block by block.
RangeComparison compareRanges(const RegularFile &a, std::uint64_t offsetA, const RegularFile &b,
                              std::uint64_t offsetB, std::uint64_t length);

// The offset of the first zero byte in [offset, end) of file, read in blocks; none when there
// is none or it cannot be read.
std::optional<std::uint64_t> findZeroByte(const RegularFile &file, std::uint64_t offset,
                                          std::uint64_t end);

} // namespace standin
