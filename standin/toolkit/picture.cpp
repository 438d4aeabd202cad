#include "standin/toolkit/picture.h"

#include <png.h>

#include <cstdio>

namespace standin {

std::uint32_t Picture::at(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
}

bool writePng(const Picture &picture, const std::string &path) {
    if (picture.empty() || picture.pixels.size() != static_cast<std::size_t>(picture.width) *
                                                        static_cast<std::size_t>(picture.height)) {
        return false;
    }
    std::vector<png_byte> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (const auto pixel : picture.pixels) {
        rgb.push_back(static_cast<png_byte>(pixel >> 16));
        rgb.push_back(static_cast<png_byte>(pixel >> 8));
        rgb.push_back(static_cast<png_byte>(pixel));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    const bool written =
        png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
    png_image_free(&image);
    if (!written) {
        std::remove(path.c_str());
    }
    return written;
}

} // namespace standin
