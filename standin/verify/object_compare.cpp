#include "standin/verify/object_compare.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "host/zr_object_format.h"
#include "standin/scene/object_file.h"
#include "standin/verify/file_compare.h"

namespace standin {

namespace {

constexpr std::uint64_t FORM_HEADER_SIZE = ZR_FORM_HEADER_SIZE;
constexpr std::uint64_t FORM_LENGTH_END = 8;
constexpr std::size_t CHUNK_SIZE_WIDTH = 4;
constexpr std::size_t SUB_CHUNK_SIZE_WIDTH = 2;
constexpr std::size_t ID_SIZE = ZR_ID_SIZE;
// A surface name is shown with at most this many bytes.
constexpr std::size_t SHOWN_NAME_LIMIT = 255;

struct Range {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t end() const { return offset + size; }
};

struct Header {
    std::string id;
    Range data;
};

// Bytes that are not printable ASCII are shown as '?', so a damaged file cannot garble the
// report.
std::string printable(std::string text) {
    for (char &c : text) {
        if (c < 0x20 || c > 0x7E) {
            c = '?';
        }
    }
    return text;
}

// The header at offset with a size field of sizeWidth bytes, when the header and the data it
// announces lie whole before end.
std::optional<Header> readHeader(const RegularFile &file, std::uint64_t offset, std::uint64_t end,
                                 std::size_t sizeWidth) {
    const std::uint64_t headerSize = ID_SIZE + sizeWidth;
    if (offset > end || headerSize > end - offset) {
        return std::nullopt;
    }
    std::array<std::uint8_t, ID_SIZE + CHUNK_SIZE_WIDTH> bytes{};
    if (!file.read(offset, std::span<std::uint8_t>(bytes.data(), headerSize))) {
        return std::nullopt;
    }
    std::uint64_t size = 0;
    for (std::size_t i = ID_SIZE; i < headerSize; ++i) {
        size = (size << 8) | bytes[i];
    }
    const std::uint64_t dataOffset = offset + headerSize;
    if (size > end - dataOffset) {
        return std::nullopt;
    }
    return Header{std::string(reinterpret_cast<const char *>(bytes.data()), ID_SIZE),
                  {dataOffset, size}};
}

// The bytes of range, at most a sub-chunk (65535 bytes), read whole.
std::optional<std::vector<std::uint8_t>> dataOf(const RegularFile &file, Range range) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(range.size));
    if (!file.read(range.offset, bytes)) {
        return std::nullopt;
    }
    return bytes;
}

// The text of range up to its first zero byte; range is at most a shown name, so it is read
// whole.
std::optional<std::string> textOf(const RegularFile &file, Range range) {
    std::string bytes(static_cast<std::size_t>(range.size), '\0');
    if (!file.read(range.offset,
                   std::span<std::uint8_t>(reinterpret_cast<std::uint8_t *>(bytes.data()),
                                           bytes.size()))) {
        return std::nullopt;
    }
    bytes.erase(std::min(bytes.find('\0'), bytes.size()));
    return bytes;
}

// A "SURF" chunk's name: up to its zero byte, padded to an even length. A name without a zero,
// or whose padding would pass the end, fills the chunk and leaves no sub-chunks.
Range surfaceName(const RegularFile &file, Range data) {
    const auto zero = findZeroByte(file, data.offset, data.end());
    if (!zero) {
        return data;
    }
    std::uint64_t length = *zero - data.offset + 1;
    length += length % 2;
    return {data.offset, std::min(length, data.size)};
}

class Comparer {
public:
    Comparer(const RegularFile &exported, const RegularFile &original)
        : exported_(exported), original_(original) {}

    ObjectComparison run() && {
        const auto originalHeader = headerOf(original_);
        if (!originalHeader) {
            fail("the original's header cannot be read");
        } else if (!isWellFormedObject(*originalHeader, original_.size())) {
            compareAsCopies();
        } else if (checkHeader()) {
            compareChunks();
        }
        return std::move(result_);
    }

private:
    // The file's first 12 bytes, or all of a shorter file.
    static std::optional<std::vector<std::uint8_t>> headerOf(const RegularFile &file) {
        std::vector<std::uint8_t> bytes(std::min<std::uint64_t>(file.size(), FORM_HEADER_SIZE));
        if (!file.read(0, bytes)) {
            return std::nullopt;
        }
        return bytes;
    }

    // An original that is no well-formed object is copied as it stands: every byte must be the
    // original's. The references the host reads in it are paired all the same, as the host
    // loads their images from either file.
    void compareAsCopies() {
        const std::string label = "not a well-formed object, compared byte for byte: ";
        if (exported_.size() != original_.size()) {
            fail(label + std::to_string(exported_.size()) + " bytes, the original " +
                 std::to_string(original_.size()));
            return;
        }
        const auto compared = compareRanges(exported_, 0, original_, 0, exported_.size());
        result_.bytesCompared += compared.bytesCompared;
        if (compared.readFailed) {
            fail(label + "cannot be read");
        } else if (compared.difference) {
            fail(label + "differs at byte " + std::to_string(*compared.difference));
        } else {
            countBytes_ = false;
            compareChunks();
        }
    }

    // The header the export writes for a well-formed original: the host takes no other.
    bool checkHeader() {
        const auto bytes = headerOf(exported_);
        if (!bytes || bytes->size() < FORM_HEADER_SIZE) {
            return fail("the header is cut short (" + std::to_string(exported_.size()) + " bytes)");
        }
        if (isWellFormedObject(*bytes, exported_.size())) {
            return true;
        }
        const std::string id(reinterpret_cast<const char *>(bytes->data()), ID_SIZE);
        const std::string type(reinterpret_cast<const char *>(bytes->data()) + FORM_LENGTH_END,
                               ID_SIZE);
        std::uint64_t length = 0;
        for (std::size_t i = ID_SIZE; i < FORM_LENGTH_END; ++i) {
            length = (length << 8) | (*bytes)[i];
        }
        return fail("the header is \"" + printable(id) + "\", " + std::to_string(length) + ", \"" +
                    printable(type) + "\", not \"FORM\", " +
                    std::to_string(exported_.size() - FORM_LENGTH_END) + ", \"ZROB\"");
    }

    void compareChunks() {
        std::uint64_t atExported = FORM_HEADER_SIZE;
        std::uint64_t atOriginal = FORM_HEADER_SIZE;
        for (int number = 1;; ++number) {
            const auto exported =
                readHeader(exported_, atExported, exported_.size(), CHUNK_SIZE_WIDTH);
            const auto original =
                readHeader(original_, atOriginal, original_.size(), CHUNK_SIZE_WIDTH);
            const std::string label = "chunk " + std::to_string(number);
            if (!pairHeaders(label, exported, original)) {
                return;
            }
            if (!exported) {
                return;
            }
            const std::string named = label + " (\"" + printable(exported->id) + "\")";
            const bool same = exported->id == ZR_SURFACE_ID
                                  ? compareSurface(named, exported->data, original->data)
                                  : compareData(named, exported->data, original->data);
            if (!same) {
                return;
            }
            atExported = exported->data.end();
            atOriginal = original->data.end();
        }
    }

    // False (with the difference recorded) when only one side has a header or the IDs differ;
    // true when both have the same ID or neither has one.
    bool pairHeaders(const std::string &label, const std::optional<Header> &exported,
                     const std::optional<Header> &original) {
        if (exported && original && exported->id != original->id) {
            return fail(label + " is \"" + printable(exported->id) + "\", the original's \"" +
                        printable(original->id) + "\"");
        }
        if (exported && !original) {
            return fail(label + " (\"" + printable(exported->id) + "\") is not in the original");
        }
        if (!exported && original) {
            return fail(label + " (\"" + printable(original->id) +
                        "\") of the original is missing");
        }
        return true;
    }

    bool compareSurface(const std::string &chunkLabel, Range exported, Range original) {
        const Range exportedName = surfaceName(exported_, exported);
        const Range originalName = surfaceName(original_, original);
        const auto shown =
            textOf(original_, {originalName.offset,
                               std::min<std::uint64_t>(originalName.size, SHOWN_NAME_LIMIT)});
        const std::string surfaceShown = printable(shown.value_or(std::string()));
        const std::string label = chunkLabel + ", surface \"" + surfaceShown + "\"";
        if (!compareData(label + " name", exportedName, originalName)) {
            return false;
        }
        std::uint64_t atExported = exportedName.end();
        std::uint64_t atOriginal = originalName.end();
        for (int number = 1;; ++number) {
            const auto exportedSub =
                readHeader(exported_, atExported, exported.end(), SUB_CHUNK_SIZE_WIDTH);
            const auto originalSub =
                readHeader(original_, atOriginal, original.end(), SUB_CHUNK_SIZE_WIDTH);
            const std::string subLabel = label + ", sub-chunk " + std::to_string(number);
            if (!pairHeaders(subLabel, exportedSub, originalSub)) {
                return false;
            }
            if (!exportedSub) {
                return true;
            }
            const std::string named = subLabel + " (\"" + printable(exportedSub->id) + "\")";
            const bool same = isImageSubChunk(exportedSub->id)
                                  ? pairReferences(named, {surfaceShown, exportedSub->id, {}, {}},
                                                   exportedSub->data, originalSub->data)
                                  : compareData(named, exportedSub->data, originalSub->data);
            if (!same) {
                return false;
            }
            atExported = exportedSub->data.end();
            atOriginal = originalSub->data.end();
        }
    }

    // The references are handed back; what the sub-chunks hold after them must be equal.
    bool pairReferences(const std::string &label, SurfaceReferencePair pair, Range exported,
                        Range original) {
        auto exportedData = dataOf(exported_, exported);
        auto originalData = dataOf(original_, original);
        if (!exportedData || !originalData) {
            return fail(label + " cannot be read");
        }
        const auto exportedAfter = bytesAfterReference(*exportedData);
        const auto originalAfter = bytesAfterReference(*originalData);
        if (exportedAfter.size() != originalAfter.size()) {
            return fail(label + " holds " + std::to_string(exportedAfter.size()) +
                        " bytes after its reference, the original " +
                        std::to_string(originalAfter.size()));
        }
        const auto differing = std::ranges::mismatch(exportedAfter, originalAfter);
        if (differing.in1 != exportedAfter.end()) {
            return fail(label + " differs after its reference at byte " +
                        std::to_string(differing.in1 - exportedAfter.begin()));
        }
        if (countBytes_) {
            result_.bytesCompared += exportedAfter.size();
        }
        pair.exported = imageReference(*exportedData);
        pair.original = imageReference(*originalData);
        result_.references.push_back(std::move(pair));
        return true;
    }

    bool compareData(const std::string &label, Range exported, Range original) {
        if (exported.size != original.size) {
            return fail(label + " holds " + std::to_string(exported.size) +
                        " bytes, the original " + std::to_string(original.size));
        }
        const auto compared =
            compareRanges(exported_, exported.offset, original_, original.offset, exported.size);
        if (countBytes_) {
            result_.bytesCompared += compared.bytesCompared;
        }
        if (compared.readFailed) {
            return fail(label + " cannot be read");
        }
        if (compared.difference) {
            return fail(label + " differs at byte " + std::to_string(*compared.difference));
        }
        return true;
    }

    bool fail(std::string difference) {
        result_.difference = std::move(difference);
        return false;
    }

    const RegularFile &exported_;
    const RegularFile &original_;
    ObjectComparison result_;
    // False once the files were compared whole, while their references are paired.
    bool countBytes_ = true;
};

} // namespace

ObjectComparison compareObjectFiles(const RegularFile &exported, const RegularFile &original) {
    return Comparer(exported, original).run();
}

} // namespace standin
