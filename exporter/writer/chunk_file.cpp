#include "exporter/writer/chunk_file.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace exporter {

namespace {

constexpr std::uint64_t FORM_LENGTH_OFFSET = 4;
constexpr std::uint64_t FORM_HEADER_SIZE = ZR_FORM_HEADER_SIZE;
constexpr std::size_t CHUNK_HEADER_SIZE = ZR_CHUNK_HEADER_SIZE;
constexpr std::uint32_t SUB_CHUNK_HEADER_SIZE = ZR_SUB_CHUNK_HEADER_SIZE;
// Chunk data is streamed through one buffer of at most this size.
constexpr std::uint32_t MAX_COPY_BUFFER = 65535;

std::uint32_t readBigEndian32(const unsigned char *bytes) {
    return static_cast<std::uint32_t>(bytes[0]) << 24 | static_cast<std::uint32_t>(bytes[1]) << 16 |
           static_cast<std::uint32_t>(bytes[2]) << 8 | static_cast<std::uint32_t>(bytes[3]);
}

std::uint16_t readBigEndian16(const unsigned char *bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

void putBigEndian32(std::uint32_t value, unsigned char *bytes) {
    bytes[0] = static_cast<unsigned char>(value >> 24);
    bytes[1] = static_cast<unsigned char>(value >> 16);
    bytes[2] = static_cast<unsigned char>(value >> 8);
    bytes[3] = static_cast<unsigned char>(value);
}

void putBigEndian16(std::uint16_t value, unsigned char *bytes) {
    bytes[0] = static_cast<unsigned char>(value >> 8);
    bytes[1] = static_cast<unsigned char>(value);
}

void putId(const ChunkId &id, unsigned char *bytes) { std::memcpy(bytes, id.data(), id.size()); }

bool holdsId(std::string_view bytes, std::size_t offset, const ChunkId &id) {
    return bytes.substr(offset, id.size()) == std::string_view(id.data(), id.size());
}

} // namespace

bool isWellFormedObject(std::string_view firstBytes, std::uint64_t fileSize) {
    if (fileSize < FORM_HEADER_SIZE || firstBytes.size() < FORM_HEADER_SIZE) {
        return false;
    }
    const std::uint32_t formLength = readBigEndian32(
        reinterpret_cast<const unsigned char *>(firstBytes.data()) + FORM_LENGTH_OFFSET);
    return holdsId(firstBytes, 0, FORM_ID) && holdsId(firstBytes, 8, OBJECT_TYPE_ID) &&
           formLength == fileSize - 8;
}

bool ChunkFile::openChunkFile(std::string_view hostPath, Mode mode,
                              const platform::DestinationSeen &seen) {
    reset(mode);
    return file_.open(hostPath,
                      mode == Mode::Reading ? platform::BinaryFile::Mode::Read
                                            : platform::BinaryFile::Mode::Write,
                      seen);
}

void ChunkFile::openChunkFileInMemory() {
    reset(Mode::Writing);
    inMemory_ = true;
}

void ChunkFile::reset(Mode mode) {
    file_.discard();
    inMemory_ = false;
    memory_.clear();
    formLengthKept_ = false;
    mode_ = mode;
    position_ = 0;
    subChunkId_ = {};
    subChunkSize_ = 0;
    chunkLength_ = 0;
    chunkSizeOffset_ = 0;
    chunkBegun_ = false;
    patchedLength_.reset();
    formLength_ = 0;
    writeFailed_ = false;
    seekFailed_ = false;
    subChunkHeaderHeld_ = false;
    chunkId_ = {};
    chunkSize_ = 0;
    chunkRemaining_ = 0;
}

bool ChunkFile::closeChunkFile() {
    if (!isReading() && !isWriting()) {
        return false;
    }
    if (mode_ == Mode::Writing) {
        if (chunkBegun_) {
            patchChunkSize();
        }
        if (!formLengthKept_) {
            std::array<unsigned char, 4> length{};
            putBigEndian32(formLength_, length.data());
            if (seekTo(FORM_LENGTH_OFFSET)) {
                writeRaw(length.data(), length.size());
            }
        }
        if (inMemory_) {
            inMemory_ = false;
            return !writeFailed_;
        }
        if (writeFailed_) {
            file_.discard();
            return false;
        }
    }
    return file_.close();
}

void ChunkFile::discardChunkFile() {
    file_.discard();
    inMemory_ = false;
    memory_.clear();
}

bool ChunkFile::writeFormHeader() {
    if (!isWriting()) {
        return false;
    }
    std::array<unsigned char, FORM_HEADER_SIZE> header{};
    putId(FORM_ID, header.data());
    putId(OBJECT_TYPE_ID, header.data() + 8);
    formLength_ = 4;
    chunkBegun_ = false;
    return writeRaw(header.data(), header.size());
}

bool ChunkFile::writeHeaderAsItStands(std::string_view header) {
    if (!isWriting()) {
        return false;
    }
    formLengthKept_ = true;
    chunkBegun_ = false;
    formLength_ = 0;
    return writeRaw(header.data(), header.size());
}

bool ChunkFile::readFormHeader(std::string &header) {
    if (!isReading()) {
        return false;
    }
    header.assign(FORM_HEADER_SIZE, '\0');
    header.resize(readRaw(header.data(), header.size()));
    return !readFailed();
}

bool ChunkFile::copyToNextSurface(ChunkFile &writer) {
    if (!isReading() || !writer.isWriting()) {
        return false;
    }
    for (;;) {
        const std::uint64_t dataStart = position_ + CHUNK_HEADER_SIZE;
        ChunkHeader header{};
        const std::size_t headerRead = readRaw(header.data(), header.size());
        if (headerRead < header.size()) {
            // The host ignores a piece too short for a chunk header; it is kept all the same.
            if (headerRead > 0) {
                writer.writeAsItStands(header.data(), headerRead);
            }
            return false;
        }
        std::copy_n(header.begin(), chunkId_.size(), chunkId_.begin());
        chunkSize_ = readBigEndian32(reinterpret_cast<const unsigned char *>(header.data()) + 4);
        chunkRemaining_ = chunkSize_;
        if (chunkId_ != SURFACE_ID) {
            // Nothing in it is relocated, so it is copied as it stands, also when it runs past
            // the end of the file.
            if (!copyChunkAsItStands(writer, header, {})) {
                return false;
            }
            continue;
        }
        std::array<char, SURFACE_NAME_PIECE> piece{};
        const std::size_t wanted = std::min<std::size_t>(piece.size(), chunkRemaining_);
        const std::size_t got = readInChunk(piece.data(), wanted);
        if (liesWholeInFile(dataStart, got, wanted)) {
            return copySurfaceName(writer, dataStart, piece, got);
        }
        // The host does not read a surface that runs past the end of the file, so none of its
        // references are relocated either.
        if (!copyChunkAsItStands(writer, header, std::string_view(piece.data(), got))) {
            return false;
        }
    }
}

// Whether the current chunk's data lies whole in the file, given that a read of wanted bytes
// from its start gave got. Where that read did not reach the chunk's end, its last byte tells,
// and the reader returns to where it was.
bool ChunkFile::liesWholeInFile(std::uint64_t dataStart, std::size_t got, std::size_t wanted) {
    if (got < wanted) {
        return false;
    }
    if (got == chunkSize_) {
        return true;
    }
    const std::uint64_t resumeAt = position_;
    char last = 0;
    const bool present = seekTo(dataStart + chunkSize_ - 1) && readRaw(&last, 1) == 1;
    return seekTo(resumeAt) && present;
}

// The header outside any chunk the writer counts, then the chunk's data, the bytes already read
// first, as far as the source goes: a chunk that runs past the end of the file keeps its size
// field, and the host reads it as it read the original.
bool ChunkFile::copyChunkAsItStands(ChunkFile &writer, const ChunkHeader &header,
                                    std::string_view readSoFar) {
    return writer.writeAsItStands(header.data(), header.size()) &&
           (readSoFar.empty() || writer.writeBytes(readSoFar.data(), readSoFar.size())) &&
           copyToEndOfChunk(writer);
}

// What is left of the current chunk, up to the end of the source; false only when a write
// fails (a read that fails shows in readFailed).
bool ChunkFile::copyToEndOfChunk(ChunkFile &writer) {
    std::vector<char> buffer(std::min(chunkRemaining_, MAX_COPY_BUFFER));
    while (chunkRemaining_ > 0) {
        const std::size_t wanted = std::min<std::size_t>(chunkRemaining_, buffer.size());
        const std::size_t got = readInChunk(buffer.data(), wanted);
        if (got > 0 && !writer.writeBytes(buffer.data(), got)) {
            return false;
        }
        if (got < wanted) {
            return true;
        }
    }
    return true;
}

// The name is copied as it is, up to its terminating zero and the pad byte that makes its
// length even, however long it is; piece holds the first got bytes of the chunk's data. The
// surface lies whole in the file, so a short read here is a failure. A name without a
// terminator, or without room for its pad byte, fills the chunk: the host reads no sub-chunks
// there, and none are left.
bool ChunkFile::copySurfaceName(ChunkFile &writer, std::uint64_t dataStart,
                                std::array<char, SURFACE_NAME_PIECE> &piece, std::size_t got) {
    // The size is provisional: the surface's length is patched once its sub-chunks are written.
    if (!writer.beginChunk(SURFACE_ID, chunkSize_)) {
        return false;
    }
    std::uint32_t consumed = 0; // data bytes of the chunk that belong to the name
    bool terminated = false;
    for (;;) {
        const auto end = piece.begin() + static_cast<std::ptrdiff_t>(got);
        const auto zero = std::find(piece.begin(), end, '\0');
        terminated = zero != end;
        std::size_t taken = terminated ? static_cast<std::size_t>(zero - piece.begin()) + 1 : got;
        if (terminated && (consumed + taken) % 2 == 1 && taken < got) {
            ++taken; // the source's own pad byte, read with the name
        }
        if (taken > 0 && !writer.writeBytes(piece.data(), taken)) {
            return false;
        }
        consumed += static_cast<std::uint32_t>(taken);
        if (terminated || chunkRemaining_ == 0) {
            break;
        }
        const std::size_t wanted = std::min<std::size_t>(piece.size(), chunkRemaining_);
        got = readInChunk(piece.data(), wanted);
        if (got < wanted) {
            return false;
        }
    }
    if (terminated && consumed % 2 == 1 && chunkRemaining_ > 0) {
        // The last piece ended at the zero, so the reader stands on the pad byte.
        char pad = 0;
        if (readInChunk(&pad, 1) != 1 || !writer.writeBytes(&pad, 1)) {
            return false;
        }
        ++consumed;
    }
    chunkRemaining_ = chunkSize_ - consumed;
    return seekTo(dataStart + consumed);
}

bool ChunkFile::nextSubChunk(ChunkId &id, std::uint16_t &size) {
    subChunkHeaderHeld_ = false;
    if (!isReading() || chunkRemaining_ < SUB_CHUNK_HEADER_SIZE) {
        return false;
    }
    std::array<unsigned char, SUB_CHUNK_HEADER_SIZE> header{};
    if (readInChunk(header.data(), header.size()) != header.size()) {
        return false;
    }
    std::copy_n(header.begin(), subChunkId_.size(), subChunkId_.begin());
    subChunkSize_ = readBigEndian16(header.data() + 4);
    if (subChunkSize_ > chunkRemaining_) {
        subChunkHeaderHeld_ = true;
        return false;
    }
    id = subChunkId_;
    size = subChunkSize_;
    return true;
}

bool ChunkFile::copySubChunk(ChunkFile &writer) {
    if (!isReading()) {
        return false;
    }
    std::vector<char> data(subChunkSize_);
    return readInChunk(data.data(), data.size()) == data.size() &&
           writer.writeSubChunkHeader(subChunkId_, subChunkSize_) &&
           writer.writeBytes(data.data(), data.size());
}

std::optional<std::string> ChunkFile::readSubChunkData() {
    if (!isReading()) {
        return std::nullopt;
    }
    std::string data(subChunkSize_, '\0');
    if (readInChunk(data.data(), data.size()) != data.size()) {
        return std::nullopt;
    }
    return data;
}

bool ChunkFile::copyRestOfChunk(ChunkFile &writer) {
    if (!isReading()) {
        return false;
    }
    if (subChunkHeaderHeld_) {
        subChunkHeaderHeld_ = false;
        if (!writer.writeSubChunkHeader(subChunkId_, subChunkSize_)) {
            return false;
        }
    }
    return copyBytes(writer, chunkRemaining_);
}

bool ChunkFile::copyBytes(ChunkFile &writer, std::uint32_t count) {
    if (!isReading()) {
        return false;
    }
    std::vector<char> buffer(std::min(count, MAX_COPY_BUFFER));
    while (count > 0) {
        const std::size_t wanted = std::min<std::size_t>(count, buffer.size());
        const std::size_t got = readInChunk(buffer.data(), wanted);
        if (got > 0 && !writer.writeBytes(buffer.data(), got)) {
            return false;
        }
        if (got < wanted) {
            return false;
        }
        count -= static_cast<std::uint32_t>(got);
    }
    return true;
}

bool ChunkFile::beginChunk(const ChunkId &id, std::uint32_t size) {
    if (!isWriting()) {
        return false;
    }
    chunkSizeOffset_ = position_ + 4;
    chunkLength_ = 0;
    chunkBegun_ = true;
    patchedLength_.reset();
    std::array<unsigned char, CHUNK_HEADER_SIZE> header{};
    putId(id, header.data());
    putBigEndian32(size, header.data() + 4);
    formLength_ += CHUNK_HEADER_SIZE;
    return writeRaw(header.data(), header.size());
}

bool ChunkFile::writeSubChunkHeader(const ChunkId &id, std::uint16_t size) {
    if (!isWriting()) {
        return false;
    }
    std::array<unsigned char, SUB_CHUNK_HEADER_SIZE> header{};
    putId(id, header.data());
    putBigEndian16(size, header.data() + 4);
    chunkLength_ += SUB_CHUNK_HEADER_SIZE;
    formLength_ += SUB_CHUNK_HEADER_SIZE;
    return writeRaw(header.data(), header.size());
}

bool ChunkFile::writeBytes(const void *data, std::size_t count) {
    if (!isWriting()) {
        return false;
    }
    if (chunkBegun_) {
        chunkLength_ += static_cast<std::uint32_t>(count);
    }
    formLength_ += static_cast<std::uint32_t>(count);
    return writeRaw(data, count);
}

bool ChunkFile::writeAsItStands(const void *data, std::size_t count) {
    if (!isWriting() || (chunkBegun_ && !patchChunkSize())) {
        return false;
    }
    chunkBegun_ = false;
    return writeBytes(data, count);
}

bool ChunkFile::patchChunkSize() {
    if (!isWriting() || !chunkBegun_) {
        return false;
    }
    if (patchedLength_ == chunkLength_) {
        return true;
    }
    const std::uint64_t resumeAt = position_;
    std::array<unsigned char, 4> size{};
    putBigEndian32(chunkLength_, size.data());
    if (!seekTo(chunkSizeOffset_) || !writeRaw(size.data(), size.size()) || !seekTo(resumeAt)) {
        return false;
    }
    patchedLength_ = chunkLength_;
    return true;
}

std::size_t ChunkFile::readRaw(void *buffer, std::size_t count) {
    const std::size_t got = file_.read(buffer, count);
    position_ += got;
    return got;
}

std::size_t ChunkFile::readInChunk(void *buffer, std::size_t count) {
    const std::size_t got = readRaw(buffer, std::min<std::size_t>(count, chunkRemaining_));
    chunkRemaining_ -= static_cast<std::uint32_t>(got);
    return got;
}

bool ChunkFile::writeRaw(const void *data, std::size_t count) {
    if (inMemory_) {
        const auto at = static_cast<std::size_t>(position_);
        memory_.resize(std::max(memory_.size(), at + count));
        std::copy_n(static_cast<const char *>(data), count,
                    memory_.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (!file_.write(data, count)) {
        writeFailed_ = true;
        return false;
    }
    position_ += count;
    return true;
}

bool ChunkFile::seekTo(std::uint64_t offset) {
    if (inMemory_ && offset > memory_.size()) {
        writeFailed_ = true;
        return false;
    }
    if (!inMemory_ && !file_.seek(offset)) {
        writeFailed_ = writeFailed_ || mode_ == Mode::Writing;
        seekFailed_ = seekFailed_ || mode_ == Mode::Reading;
        return false;
    }
    position_ = offset;
    return true;
}

} // namespace exporter
