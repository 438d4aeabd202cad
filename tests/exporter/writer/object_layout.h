// Checks an object file's layout. formProblem: the header reads "FORM", a FORM length that
// counts every byte after it and the type "ZROB", as in every object the rewrite writes.
// chunkProblem: the chunks after the header fill the file exactly, and inside each "SURF"
// chunk the name is terminated and padded and every sub-chunk lies within its surface (a tail
// shorter than a sub-chunk header may follow them). problem: both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace object_layout {

inline std::uint32_t bigEndian(std::string_view bytes, std::size_t offset, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

inline std::string surfaceProblem(std::string_view data) {
    const std::size_t zero = data.find('\0');
    if (zero == std::string_view::npos) {
        return "unterminated surface name";
    }
    const std::size_t nameLength = zero + 1 + (zero + 1) % 2;
    if (nameLength > data.size()) {
        return "surface name pad beyond its chunk";
    }
    std::size_t offset = nameLength;
    while (data.size() - offset >= 6) {
        const std::uint32_t size = bigEndian(data, offset + 4, 2);
        offset += 6;
        if (size > data.size() - offset) {
            return "sub-chunk beyond its surface";
        }
        offset += size;
    }
    return {};
}

// The empty text for a consistent header, else what is wrong.
inline std::string formProblem(std::string_view bytes) {
    if (bytes.size() < 12) {
        return "shorter than the FORM header";
    }
    if (bytes.substr(0, 4) != "FORM" || bytes.substr(8, 4) != "ZROB") {
        return "wrong FORM header";
    }
    if (bigEndian(bytes, 4, 4) != bytes.size() - 8) {
        return "FORM length does not count the bytes after it";
    }
    return {};
}

// The empty text for consistent chunks (none in a file shorter than the header), else the first
// thing wrong.
inline std::string chunkProblem(std::string_view bytes) {
    std::size_t offset = 12;
    while (offset < bytes.size()) {
        if (8 > bytes.size() - offset) {
            return "partial chunk header";
        }
        const std::string_view id = bytes.substr(offset, 4);
        const std::uint32_t size = bigEndian(bytes, offset + 4, 4);
        offset += 8;
        if (size > bytes.size() - offset) {
            return "chunk beyond the end of the file";
        }
        if (id == "SURF") {
            const std::string surface = surfaceProblem(bytes.substr(offset, size));
            if (!surface.empty()) {
                return surface;
            }
        }
        offset += size;
    }
    return {};
}

// The empty text for a consistent file, else what is wrong.
inline std::string problem(std::string_view bytes) {
    const std::string form = formProblem(bytes);
    return form.empty() ? chunkProblem(bytes) : form;
}

} // namespace object_layout
