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

// Why no picture may be written at a native path, or nothing when one may: the name is free or
// holds a regular file. A landing file replaces the name itself, so a link (to whatever it
// leads), a device, a FIFO, a socket or a folder there would be replaced: each is refused, with
// what it is, and left alone. The name is looked at itself (lstat), never through a link.
std::string pictureNameProblem(const std::string &path);

// Writes the picture as an 8-bit RGB PNG file at a native path, as the platform writes every
// file; what was at the path stays when it fails. Returns why it was not written (the picture is
// empty, the name is refused by pictureNameProblem, or the file could not be written), or
// nothing when it was.
std::string writePng(const Picture &picture, const std::string &path);

} // namespace standin
