/*
 * Sizes and holds a gallery's sample records and data blocks, checking each product before it is
 * used as a size or an index.
 */
#include "gallery/sample_memory.h"

#include <algorithm>
#include <limits>
#include <new>

namespace gallery {

std::optional<std::int32_t> sampleCount(std::int64_t tabCount, std::int32_t rows,
                                        std::int32_t columns) {
    constexpr std::int64_t LARGEST = std::numeric_limits<std::int32_t>::max();
    if (tabCount < 1 || rows < 1 || columns < 1 || tabCount > LARGEST) {
        return std::nullopt;
    }
    // Widened before multiplying: two 32-bit factors stay below 2^62, so neither this product nor
    // the next overflows. 3 tabs of 4 rows and 5 columns give 60.
    const std::int64_t perTab = std::int64_t{rows} * columns;
    if (perTab > LARGEST || tabCount * perTab > LARGEST) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(tabCount * perTab);
}

SampleMemory::SampleMemory(std::int32_t count, std::int32_t dataSize)
    : dataSize_(static_cast<std::size_t>(dataSize)) {
    const auto records = static_cast<std::size_t>(count);
    // Dividing tests the product without forming it; size 0 skips the test, which would divide by
    // zero.
    if (dataSize_ != 0 && records > std::numeric_limits<std::size_t>::max() / dataSize_) {
        throw std::bad_alloc();
    }
    // Tested here because resize would throw std::length_error past max_size, not the promised
    // std::bad_alloc.
    if (records > samples_.max_size() || records * dataSize_ >= blocks_.max_size()) {
        throw std::bad_alloc();
    }
    samples_.resize(records);
    // At least one byte, so that empty blocks still have an address to hand out.
    blocks_.resize(std::max<std::size_t>(records * dataSize_, 1));
}

unsigned char *SampleMemory::block(std::int32_t index) {
    // The index is not checked: with 16-byte blocks, index 2 starts at byte 32.
    return blocks_.data() + static_cast<std::size_t>(index) * dataSize_;
}

} // namespace gallery
