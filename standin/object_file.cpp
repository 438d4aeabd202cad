#include "standin/object_file.h"
#include "standin/regular_file.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

namespace standin {

namespace {

// Reads big-endian fields from a byte range it never leaves; each chunk gets a reader of its
// own limited to the chunk's declared (and present) length.
class BoundedReader {
public:
    explicit BoundedReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t remaining() const { return bytes_.size() - offset_; }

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

    std::optional<std::string_view> id() {
        const auto field = take(4);
        if (!field) {
            return std::nullopt;
        }
        return std::string_view(reinterpret_cast<const char *>(field->data()), 4);
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
};

constexpr std::size_t FORM_HEADER_SIZE = 12;

bool isImageSubChunk(std::string_view id) { return id == "TIMG" || id == "RIMG" || id == "TALP"; }

std::string textUpToZero(std::span<const std::uint8_t> data) {
    const auto *begin = reinterpret_cast<const char *>(data.data());
    const auto *zero = static_cast<const char *>(std::memchr(begin, 0, data.size()));
    return std::string(begin, zero ? static_cast<std::size_t>(zero - begin) : data.size());
}

void readSurface(std::span<const std::uint8_t> data, std::vector<std::string> &references) {
    // The surface name runs to its zero byte and is padded to an even length; a name without
    // a terminator fills the chunk and leaves no sub-chunks.
    const auto *zero = std::memchr(data.data(), 0, data.size());
    if (zero == nullptr) {
        return;
    }
    std::size_t nameLength =
        static_cast<std::size_t>(static_cast<const std::uint8_t *>(zero) - data.data()) + 1;
    nameLength += nameLength % 2;
    if (nameLength > data.size()) {
        return;
    }
    BoundedReader reader(data.subspan(nameLength));
    while (true) {
        const auto id = reader.id();
        const auto size = reader.bigEndian(2);
        if (!id || !size) {
            return;
        }
        const auto subChunk = reader.take(*size);
        if (!subChunk) {
            return;
        }
        if (isImageSubChunk(*id)) {
            auto reference = textUpToZero(*subChunk);
            if (!reference.empty()) {
                references.push_back(std::move(reference));
            }
        }
    }
}

} // namespace

std::vector<std::string> surfaceImageReferences(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> references;
    if (bytes.size() < FORM_HEADER_SIZE) {
        return references;
    }
    // Chunks run to the end of the file, also past the FORM length, as the host reads them.
    BoundedReader reader(bytes.subspan(FORM_HEADER_SIZE));
    while (true) {
        const auto id = reader.id();
        const auto size = reader.bigEndian(4);
        if (!id || !size) {
            break;
        }
        const auto data = reader.take(*size);
        if (!data) {
            break;
        }
        if (*id == "SURF") {
            readSurface(*data, references);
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
