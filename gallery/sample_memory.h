// The sample memory of one gallery call: a zero-filled record per sample and a zero-filled
// data block of the request's size per sample, both freed when the call ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "gallery/gallery_records.h"

namespace gallery {

// tabCount × rows × columns, or nothing when it exceeds what a sample index can count.
std::optional<std::int32_t> sampleCount(std::int64_t tabCount, std::int32_t rows,
                                        std::int32_t columns);

class SampleMemory {
public:
    // Throws std::bad_alloc when the records and blocks cannot be held.
    SampleMemory(std::int32_t count, std::int32_t dataSize);

    std::span<GallerySample> samples() { return samples_; }
    // Sample i's block lies i × dataSize bytes into the data; never null, even for size 0.
    unsigned char *block(std::int32_t index);

private:
    std::vector<GallerySample> samples_;
    std::vector<unsigned char> blocks_;
    std::size_t dataSize_;
};

} // namespace gallery
