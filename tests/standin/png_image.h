// A PNG file read back as packed 0x00RRGGBB pixels, for tests of the pictures zrhost writes.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/zrtools2.h"

namespace standin_test {

struct Image {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<png_byte> rgb;

    std::uint32_t at(std::int32_t x, std::int32_t y) const {
        const std::size_t i = 3 * (static_cast<std::size_t>(y) * width + x);
        return ZR_PACK_RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
    }
};

// An empty image when the file cannot be read as a PNG.
inline Image readPng(const std::string &path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Image read;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        return read;
    }
    image.format = PNG_FORMAT_RGB;
    read.rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, read.rgb.data(), 0, nullptr) != 0) {
        read.width = static_cast<std::int32_t>(image.width);
        read.height = static_cast<std::int32_t>(image.height);
    }
    return read;
}

} // namespace standin_test
