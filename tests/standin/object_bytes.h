// Object files built in code: a FORM of type ZROB, chunks with 32-bit sizes, SURF chunks with
// a padded name and sub-chunks with 16-bit sizes, all big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace standin_test {

inline std::string bigEndian(std::uint32_t value, int width) {
    std::string bytes;
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
    return bytes;
}

inline std::string chunk(std::string_view id, std::string_view data) {
    return std::string(id) + bigEndian(static_cast<std::uint32_t>(data.size()), 4) +
           std::string(data);
}

inline std::string subChunk(std::string_view id, std::string_view data) {
    return std::string(id) + bigEndian(static_cast<std::uint32_t>(data.size()), 2) +
           std::string(data);
}

// An image sub-chunk holding reference, its zero and the pad to an even size.
inline std::string imageSubChunk(std::string_view id, std::string_view reference) {
    std::string data(reference);
    data.push_back('\0');
    if (data.size() % 2 != 0) {
        data.push_back('\0');
    }
    return subChunk(id, data);
}

inline std::string surface(std::string_view name, std::string_view subChunks) {
    std::string data(name);
    data.push_back('\0');
    if (data.size() % 2 != 0) {
        data.push_back('\0');
    }
    return chunk("SURF", data + std::string(subChunks));
}

inline std::string objectFile(std::string_view chunks) {
    return "FORM" + bigEndian(static_cast<std::uint32_t>(4 + chunks.size()), 4) + "ZROB" +
           std::string(chunks);
}

} // namespace standin_test
