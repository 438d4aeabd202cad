// A copy of a panel's pixels, and its PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint32_t> pixels; // row-major, 0x00RRGGBB

    // 0 outside the picture.
    std::uint32_t at(std::int32_t x, std::int32_t y) const;
    bool empty() const { return width <= 0 || height <= 0; }
};

// Writes the picture as an 8-bit RGB PNG file at a native path, as the platform writes every
// file; what was at the path stays when it fails. Returns why it was not written (the picture is
// empty, or the file could not be written), or nothing when it was.
std::string writePng(const Picture &picture, const std::string &path);

} // namespace standin
