// Bytes that differ from one position to the next, so that a piece copied out of place, or
// twice, shows in a comparison.
#pragma once

#include <cstddef>
#include <string>

namespace testsupport {

inline std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + i / 4099) & 0xFF);
    }
    return bytes;
}

} // namespace testsupport
