#include "standin/scene/object_file.h"

#include "host/zr_object_format.h"
#include "standin/scene/regular_file.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace standin {

namespace {

// Reads IDs and big-endian sizes from a byte range it never leaves; each surface gets a reader
// of its own limited to the chunk's declared (and present) length.
class BoundedReader {
public:
    explicit BoundedReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // The next ID, a size field of sizeWidth bytes and the data it announces, when all of it
    // lies within the bytes; otherwise nothing, and the reader stays where it was.
    std::optional<std::pair<std::string_view, std::span<const std::uint8_t>>>
    part(std::size_t sizeWidth) {
        const std::size_t start = offset_;
        const auto id = take(4);
        const auto size = id ? bigEndian(sizeWidth) : std::nullopt;
        const auto data = size ? take(*size) : std::nullopt;
        if (!data) {
            offset_ = start;
            return std::nullopt;
        }
        return std::pair(std::string_view(reinterpret_cast<const char *>(id->data()), id->size()),
                         *data);
    }

    // What is left from the current offset on.
    std::span<const std::uint8_t> rest() const { return bytes_.subspan(offset_); }

private:
    std::optional<std::span<const std::uint8_t>> take(std::size_t size) {
        if (offset_ > bytes_.size() || size > bytes_.size() - offset_) {
            return std::nullopt;
        }
        const auto part = bytes_.subspan(offset_, size);
        offset_ += size;
        return part;
    }

    std::optional<std::uint32_t> bigEndian(std::size_t width) {
        const auto field = take(width);
        if (!field) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (const auto byte : *field) {
            value = (value << 8) | byte;
        }
        return value;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

constexpr std::size_t FORM_HEADER_SIZE = ZR_FORM_HEADER_SIZE;
constexpr std::size_t CHUNK_SIZE_WIDTH = 4;
constexpr std::size_t SUB_CHUNK_SIZE_WIDTH = 2;

void readSurface(ObjectChunk &surface) {
    // The surface name runs to its zero byte and is padded to an even length; a name without
    // a terminator, or without room for its pad byte, fills the chunk and leaves no sub-chunks.
    const auto data = surface.data;
    const void *zero = data.empty() ? nullptr : std::memchr(data.data(), 0, data.size());
    std::size_t nameLength =
        zero == nullptr
            ? data.size()
            : static_cast<std::size_t>(static_cast<const std::uint8_t *>(zero) - data.data()) + 1;
    nameLength += nameLength % 2;
    if (zero == nullptr || nameLength > data.size()) {
        surface.surfaceName = data;
        surface.unreadTail = data.subspan(data.size());
        return;
    }
    surface.surfaceName = data.first(nameLength);
    BoundedReader reader(data.subspan(nameLength));
    while (const auto subChunk = reader.part(SUB_CHUNK_SIZE_WIDTH)) {
        surface.subChunks.push_back({subChunk->first, subChunk->second});
    }
    surface.unreadTail = reader.rest();
}

} // namespace

ObjectReading readObject(std::span<const std::uint8_t> bytes) {
    ObjectReading reading;
    if (bytes.size() < FORM_HEADER_SIZE) {
        return reading;
    }
    // Chunks run to the end of the file, also past the FORM length, as the host reads them.
    BoundedReader reader(bytes.subspan(FORM_HEADER_SIZE));
    while (const auto chunk = reader.part(CHUNK_SIZE_WIDTH)) {
        ObjectChunk &read = reading.chunks.emplace_back();
        read.id = chunk->first;
        read.data = chunk->second;
        if (read.id == ZR_SURFACE_ID) {
            readSurface(read);
        }
    }
    reading.unreadTail = reader.rest();
    return reading;
}

bool isWellFormedObject(std::span<const std::uint8_t> firstBytes, std::uint64_t fileSize) {
    if (fileSize < FORM_HEADER_SIZE || firstBytes.size() < FORM_HEADER_SIZE) {
        return false;
    }
    const auto text = [&](std::size_t offset) {
        return std::string_view(reinterpret_cast<const char *>(firstBytes.data()) + offset,
                                ZR_ID_SIZE);
    };
    std::uint64_t formLength = 0;
    for (std::size_t i = ZR_ID_SIZE; i < 2 * ZR_ID_SIZE; ++i) {
        formLength = (formLength << 8) | firstBytes[i];
    }
    return text(0) == ZR_FORM_ID && text(2 * ZR_ID_SIZE) == ZR_OBJECT_TYPE_ID &&
           formLength == fileSize - 2 * ZR_ID_SIZE;
}

bool isImageSubChunk(std::string_view id) {
    return id == ZR_COLOUR_IMAGE_ID || id == ZR_REFLECTION_IMAGE_ID || id == ZR_ALPHA_IMAGE_ID;
}

std::string imageReference(std::span<const std::uint8_t> data) {
    if (data.empty()) {
        return {};
    }
    const auto *begin = reinterpret_cast<const char *>(data.data());
    const auto *zero = static_cast<const char *>(std::memchr(begin, 0, data.size()));
    return std::string(begin, zero ? static_cast<std::size_t>(zero - begin) : data.size());
}

std::span<const std::uint8_t> bytesAfterReference(std::span<const std::uint8_t> data) {
    const void *zero = data.empty() ? nullptr : std::memchr(data.data(), 0, data.size());
    if (zero == nullptr) {
        return data.subspan(data.size());
    }
    std::size_t after =
        static_cast<std::size_t>(static_cast<const std::uint8_t *>(zero) - data.data()) + 1;
    if (after % 2 == 1 && after < data.size() && data[after] == 0) {
        ++after;
    }
    return data.subspan(after);
}

std::vector<std::string> surfaceImageReferences(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> references;
    for (const ObjectChunk &chunk : readObject(bytes).chunks) {
        for (const ObjectSubChunk &subChunk : chunk.subChunks) {
            if (!isImageSubChunk(subChunk.id)) {
                continue;
            }
            auto reference = imageReference(subChunk.data);
            if (!reference.empty()) {
                references.push_back(std::move(reference));
            }
        }
    }
    return references;
}

std::vector<std::string> surfaceImageReferencesOfFile(const std::string &nativePath) {
    const std::optional<std::string> bytes = readRegularFile(nativePath);
    if (!bytes) {
        return {};
    }
    return surfaceImageReferences(
        std::span(reinterpret_cast<const std::uint8_t *>(bytes->data()), bytes->size()));
}

} // namespace standin
