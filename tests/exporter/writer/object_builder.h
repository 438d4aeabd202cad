// Object file bytes built in code, an image set built by hand and a fresh folder per test.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "exporter/core/export_job.h"
#include "exporter/core/file_set.h"
#include "exporter/core/path_rules.h"
#include "platform/platform.h"
#include "tests/support/temp_folder.h"

namespace object_builder {

// Writes the low width bytes of value, highest first: 18 with width 4 gives 00 00 00 12 in
// hexadecimal. The shift binds tighter than the mask, so each byte is moved down before it is cut
// out.
inline std::string bigEndian(std::uint32_t value, int width) {
    std::string bytes;
    for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>(value >> shift & 0xFF));
    }
    return bytes;
}

// A chunk; declaredSize, when given, is written instead of the data's size.
inline std::string chunk(std::string_view id, std::string_view data,
                         std::optional<std::uint32_t> declaredSize = std::nullopt) {
    // No pad byte is added for odd data, so the next chunk may start at an odd offset. A declared
    // size changes the number alone; the data is still written whole.
    return std::string(id) +
           bigEndian(declaredSize.value_or(static_cast<std::uint32_t>(data.size())), 4) +
           std::string(data);
}

// The size field has 16 bits, so data of 65536 bytes or more would have its size cut to the low 16
// bits.
inline std::string subChunk(std::string_view id, std::string_view data,
                            std::optional<std::uint16_t> declaredSize = std::nullopt) {
    return std::string(id) +
           bigEndian(declaredSize.value_or(static_cast<std::uint16_t>(data.size())), 2) +
           std::string(data);
}

// A text with its terminating zero, padded to an even length: a surface name or a reference.
inline std::string terminated(std::string_view text) {
    std::string bytes(text);
    // An even text needs a zero and a pad, an odd one just the zero: "Skin" becomes 6 bytes and
    // "Sky" becomes 4.
    bytes.append(bytes.size() % 2 == 0 ? 2 : 1, '\0');
    return bytes;
}

inline std::string surface(std::string_view name, const std::vector<std::string> &subChunks) {
    std::string data = terminated(name);
    for (const std::string &sub : subChunks) {
        data += sub;
    }
    return chunk("SURF", data);
}

// "FORM", the FORM length (by default the bytes that follow it), the type, the chunks.
inline std::string objectFile(const std::vector<std::string> &chunks,
                              std::optional<std::uint32_t> formLength = std::nullopt,
                              std::string_view type = "ZROB") {
    std::string body;
    for (const std::string &c : chunks) {
        body += c;
    }
    // The extra 4 counts the type, so an object without chunks has FORM length 4 and is 12 bytes
    // long.
    const auto length = formLength.value_or(static_cast<std::uint32_t>(body.size() + 4));
    return "FORM" + bigEndian(length, 4) + std::string(type) + body;
}

// An entry entered under its name's numbered form exportNumber, and exported under it.
struct ImageEntry {
    std::string sourcePath;
    std::string fileName;
    std::int32_t exportNumber = 0;
};

// Its key in the set, as the set makes it.
inline std::string keyOf(const ImageEntry &entry) {
    exporter::FileNode node;
    node.fileName = entry.fileName;
    node.keyNumber = entry.exportNumber;
    return exporter::keyOf(node);
}

// A balanced search tree over the entries, as the scan would have built it.
inline exporter::FileSet imageSetOf(std::vector<ImageEntry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const ImageEntry &a, const ImageEntry &b) { return keyOf(a) < keyOf(b); });
    struct Builder {
        static exporter::FileSet build(const std::vector<ImageEntry> &all, std::size_t first,
                                       std::size_t last) {
            if (first >= last) {
                return nullptr;
            }
            const std::size_t middle = first + (last - first) / 2;
            auto node = std::make_unique<exporter::FileNode>();
            node->sourcePath = all[middle].sourcePath;
            node->fileName = all[middle].fileName;
            node->keyNumber = all[middle].exportNumber;
            node->exportNumber = all[middle].exportNumber;
            node->status = exporter::FileStatus::Image;
            node->left = build(all, first, middle);
            node->right = build(all, middle + 1, last);
            node->height = 1 + std::max(node->left ? node->left->height : 0,
                                        node->right ? node->right->height : 0);
            return node;
        }
    };
    return Builder::build(entries, 0, entries.size());
}

} // namespace object_builder

class ObjectFolder : public ::testing::Test {
protected:
    // Code under test is given host paths with backslashes, while the helpers below reach the same
    // files by their native paths.
    std::string hostPath(std::string_view name) const {
        return platform::toHostPath(native_.string()) + "\\" + std::string(name);
    }

    bool exists(std::string_view name) const { return std::filesystem::exists(native_ / name); }

    void writeFile(std::string_view name, std::string_view bytes) const {
        std::ofstream(native_ / name, std::ios::binary) << bytes;
    }

    // A file that cannot be opened reads as the empty text, the same as an empty file.
    std::string readFile(std::string_view name) const {
        std::ifstream in(native_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // Must stay declared before native_, which is initialised from it.
    testsupport::TempFolder folder_;
    const std::filesystem::path native_ = folder_.native();
};
