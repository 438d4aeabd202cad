/*
 * Scans file ranges block by block, so a buffer never exceeds FILE_BLOCK_SIZE however long the
 * range is. compareRanges finds where two ranges first differ, and findZeroByte finds the first
 * zero byte in one range. Both stop at the first hit or failed read.
 */
#include "standin/verify/file_compare.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace standin {

RangeComparison compareRanges(const RegularFile &a, std::uint64_t offsetA, const RegularFile &b,
                              std::uint64_t offsetB, std::uint64_t length) {
    RangeComparison result;
    std::vector<std::uint8_t> blockA(
        static_cast<std::size_t>(std::min<std::uint64_t>(length, FILE_BLOCK_SIZE)));
    std::vector<std::uint8_t> blockB(blockA.size());
    // bytesCompared is both the loop position and the count of equal bytes so far. A zero length
    // skips the loop.
    while (result.bytesCompared < length) {
        const auto count = static_cast<std::size_t>(
            std::min<std::uint64_t>(length - result.bytesCompared, blockA.size()));
        const std::span<std::uint8_t> partA(blockA.data(), count);
        const std::span<std::uint8_t> partB(blockB.data(), count);
        if (!a.read(offsetA + result.bytesCompared, partA) ||
            !b.read(offsetB + result.bytesCompared, partB)) {
            result.readFailed = true;
            return result;
        }
        const auto [atA, atB] = std::mismatch(partA.begin(), partA.end(), partB.begin());
        const auto equalBytes = static_cast<std::uint64_t>(atA - partA.begin());
        result.bytesCompared += equalBytes;
        if (atA != partA.end()) {
            // Counted from the start of the ranges, not of the files: with offsets 100 and 200 and
            // ten equal bytes this is 10.
            result.difference = result.bytesCompared;
            return result;
        }
    }
    return result;
}

std::optional<std::uint64_t> findZeroByte(const RegularFile &file, std::uint64_t offset,
                                          std::uint64_t end) {
    // Checked first because end - offset is unsigned and would wrap to a huge value.
    if (offset > end) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> block(
        static_cast<std::size_t>(std::min<std::uint64_t>(end - offset, FILE_BLOCK_SIZE)));
    for (std::uint64_t at = offset; at < end;) {
        const auto count =
            static_cast<std::size_t>(std::min<std::uint64_t>(end - at, block.size()));
        if (!file.read(at, std::span<std::uint8_t>(block.data(), count))) {
            return std::nullopt;
        }
        const auto *zero = static_cast<const std::uint8_t *>(std::memchr(block.data(), 0, count));
        if (zero != nullptr) {
            // Unlike the difference in compareRanges, this is a position in the file: block start
            // 100 and index 5 give 105.
            return at + static_cast<std::uint64_t>(zero - block.data());
        }
        at += count;
    }
    return std::nullopt;
}

} // namespace standin
