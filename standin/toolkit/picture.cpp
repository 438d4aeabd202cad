/*
 * Reads single pixels of an in-memory picture and turns a whole picture into a PNG file. writePng
 * packs the pixels into RGB bytes, encodes them in memory with libpng, asks pictureNameProblem
 * about the target, and only then hands the bytes to the platform's writer. Problems travel as
 * text, and an empty string means there was none.
 */
#include "standin/toolkit/picture.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace standin {

std::uint32_t Picture::at(std::int32_t x, std::int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return 0;
    }
    // Both factors are widened first, so the product is not computed in 32-bit signed arithmetic.
    // With width 4, (1, 2) is index 2 * 4 + 1 = 9.
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
}

std::string pictureNameProblem(const std::string &path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        // ENOENT alone counts as a free name; any other failure to look at it is returned as the
        // reason.
        return errno == ENOENT ? std::string() : std::strerror(errno);
    }
    const mode_t type = status.st_mode & S_IFMT;
    if (type == S_IFREG) {
        return {};
    }
    if (type == S_IFDIR) {
        return std::strerror(EISDIR);
    }
    const char *what = type == S_IFLNK    ? "a symbolic link"
                       : type == S_IFCHR  ? "a character device"
                       : type == S_IFBLK  ? "a block device"
                       : type == S_IFIFO  ? "a FIFO"
                       : type == S_IFSOCK ? "a socket"
                                          : "no file of a known kind";
    return std::string(what) + ", not a regular file";
}

std::string writePng(const Picture &picture, const std::string &path) {
    // The pixel count must match too, since libpng reads width * height pixels without knowing the
    // buffer's length.
    if (picture.empty() || picture.pixels.size() != static_cast<std::size_t>(picture.width) *
                                                        static_cast<std::size_t>(picture.height)) {
        return "nothing to draw";
    }
    std::vector<png_byte> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (const auto pixel : picture.pixels) {
        // The casts keep the low eight bits: 0x00123456 gives 0x12, 0x34, 0x56.
        rgb.push_back(static_cast<png_byte>(pixel >> 16));
        rgb.push_back(static_cast<png_byte>(pixel >> 8));
        rgb.push_back(static_cast<png_byte>(pixel));
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    // Encoded whole first, then written as every file is: a failed write leaves what was there.
    png_alloc_size_t size = 0;
    std::vector<png_byte> encoded;
    // This pass only measures the encoded size; row stride 0 means tightly packed rows.
    bool ok = png_image_write_get_memory_size(image, size, 0, rgb.data(), 0, nullptr) != 0;
    if (ok) {
        encoded.resize(size);
        ok = png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb.data(), 0, nullptr) !=
             0;
    }
    png_image_free(&image);
    if (!ok) {
        return "cannot encode the picture";
    }
    // Looked at again as late as can be: the command's early look may be long past.
    if (std::string problem = pictureNameProblem(path); !problem.empty()) {
        return problem;
    }
    const int error = platform::writeWholeFile(
        platform::toHostPath(std::filesystem::absolute(path).string()), encoded.data(), size);
    return error == 0 ? std::string() : std::generic_category().message(error);
}

} // namespace standin
