// One open object file, read or written chunk by chunk. Object files are FORM files: a 12-byte
// header ("FORM", the 32-bit FORM length, the type), then chunks (ID, 32-bit size, data) up to
// the end of the file; "SURF" chunks hold a zero-terminated surface name padded to an even
// length, then sub-chunks (ID, 16-bit size, data). All sizes are big-endian.
//
// A reader walks the file as the host reads it: a chunk counts only when it lies whole in the
// file, a sub-chunk only when it lies whole in its surface, and a surface's sub-chunks begin
// only after a terminated name whose pad byte the chunk holds. Whatever the host does not read
// is copied as it stands, so the destination reads as the source did. Every read inside a
// chunk is limited to the bytes that the chunk's declared size leaves. A writer counts what it
// writes, so the lengths it patches in always match the bytes that follow them; one that copies
// a file as it stands patches none. A writer writes a file, or into memory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/zr_object_format.h"
#include "platform/platform.h"

namespace exporter {

using ChunkId = std::array<char, 4>;

// An ID as the format spells it.
constexpr ChunkId chunkId(const char (&text)[5]) { return {text[0], text[1], text[2], text[3]}; }

inline constexpr ChunkId FORM_ID = chunkId(ZR_FORM_ID);
inline constexpr ChunkId OBJECT_TYPE_ID = chunkId(ZR_OBJECT_TYPE_ID);
inline constexpr ChunkId SURFACE_ID = chunkId(ZR_SURFACE_ID);

// A well-formed object: a file of at least the 12-byte header, whose header reads "FORM", a
// FORM length equal to the number of bytes after the length field (the file's size less 8) and
// the type "ZROB". That header is exactly the one a writer of the format gives what follows it,
// so only a well-formed object can have its lengths recounted without changing a byte that
// nothing relocated; any other file is no object of the format, and is copied as it stands.
// firstBytes holds at least the file's first 12 bytes, or the whole of a shorter file.
bool isWellFormedObject(std::string_view firstBytes, std::uint64_t fileSize);

class ChunkFile {
public:
    enum class Mode : std::int32_t { Reading = 0, Writing = 1 };

    ChunkFile() = default;
    ChunkFile(const ChunkFile &) = delete;
    ChunkFile &operator=(const ChunkFile &) = delete;

    // Every operation returns false, and does nothing, on a file of the other mode.

    // Writing begins a new file that replaces the destination only when closed whole; seen is
    // what stood at the destination (see platform::BinaryFile).
    bool openChunkFile(std::string_view hostPath, Mode mode,
                       const platform::DestinationSeen &seen = {});
    // Writing into memory instead of a file: the same counts and patches; writtenBytes then
    // holds what a file would.
    void openChunkFileInMemory();
    // Writing into memory: the bytes written so far, patched once closed.
    const std::string &writtenBytes() const { return memory_; }
    // Writing: patches the chunk begun last and the FORM length first, then puts the file in
    // place. False when the file was not open or any write, seek or the close of a writer
    // failed; the destination is then as it was.
    bool closeChunkFile();
    // Closes the file; a written one is dropped, as it is when the object is destroyed open.
    void discardChunkFile();

    // Writing, on a file just opened: "FORM", a zero FORM length, the type; the FORM length
    // counts the type.
    bool writeFormHeader();
    // Writing, on a file just opened: a header (or a file shorter than one) as it stands; the
    // FORM length field is then never patched.
    bool writeHeaderAsItStands(std::string_view header);
    // Reading, on a file just opened: its first 12 bytes, or all of a shorter file. False when
    // the read fails.
    bool readFormHeader(std::string &header);
    // Reading: the size the file had when it was opened.
    std::uint64_t sizeWhenOpened() const { return isReading() ? file_.sizeWhenOpened() : 0; }
    platform::NameState stateWhenOpened() const { return file_.stateWhenOpened(); }

    // Reading: copies chunks to the writer as they stand until a "SURF" chunk that lies whole
    // in the file, whose name it writes into a chunk begun on the writer; then the reader
    // stands on the surface's first sub-chunk. A chunk that runs past the end of the file, and
    // a piece at the end too short for a chunk header, are copied with their bytes and size
    // fields as they are. False at the end of the source or on a failure.
    bool copyToNextSurface(ChunkFile &writer);
    // Reading: the next sub-chunk header of the current chunk. False when fewer than six bytes
    // of the chunk are left, the header cannot be read, or its data runs past the chunk: the
    // host reads no further sub-chunk of that surface, and copyRestOfChunk keeps the rest.
    bool nextSubChunk(ChunkId &id, std::uint16_t &size);
    // Reading: copies the current sub-chunk, an empty one too. False on a short read or write.
    bool copySubChunk(ChunkFile &writer);
    // Reading: the current sub-chunk's data (empty for a size of 0); none when it cannot be
    // read.
    std::optional<std::string> readSubChunkData();
    // Reading: copies what is left of the current chunk as it stands, beginning with the
    // header of a sub-chunk that nextSubChunk did not hand out.
    bool copyRestOfChunk(ChunkFile &writer);
    // Reading: copies count bytes of the current chunk, at most what it has left.
    bool copyBytes(ChunkFile &writer, std::uint32_t count);

    // Writing: a chunk header whose size is patched when the chunk ends.
    bool beginChunk(const ChunkId &id, std::uint32_t size);
    bool writeSubChunkHeader(const ChunkId &id, std::uint16_t size);
    // Writing: counted in the chunk begun last, if it is still open, and in the FORM length.
    bool writeBytes(const void *data, std::size_t count);
    // Writing: bytes copied as they stand outside any chunk the writer counts (a chunk header
    // among them); the chunk begun last is finished first. Only the FORM length counts them.
    bool writeAsItStands(const void *data, std::size_t count);
    // Writing: the data bytes written since the chunk began, into its size field. A field that
    // already holds them is left alone, sparing the seeks and the write.
    bool patchChunkSize();
    // Writing: true once a write or seek has failed; the destination is then incomplete.
    bool writeFailed() const { return writeFailed_; }
    // Reading: true once a read or a seek has failed (not merely met the end); the copy is then
    // short.
    bool readFailed() const { return mode_ == Mode::Reading && (file_.failed() || seekFailed_); }
    // Reading: the source ended before the size it had when opened, or changed since.
    bool sourceChanged() const { return mode_ == Mode::Reading && file_.changed(); }
    // The first failure of the file underneath, once there was one: where and why.
    const platform::WriteFailure &failure() const { return file_.failure(); }
    // Writing, once closed: a new file was put in place (not when the destination held its
    // bytes already), and its size.
    bool landed() const { return file_.landed(); }
    std::uint64_t bytesLanded() const { return file_.landed() ? file_.bytesWritten() : 0; }
    const std::optional<platform::NameState> &landedState() const { return file_.landedState(); }

private:
    // A surface name is read in pieces of this size until its terminating zero.
    static constexpr std::size_t SURFACE_NAME_PIECE = 255;
    // A chunk's ID and 32-bit size as they stand in the file.
    using ChunkHeader = std::array<char, ZR_CHUNK_HEADER_SIZE>;

    bool isReading() const { return file_.isOpen() && mode_ == Mode::Reading; }
    bool isWriting() const { return (file_.isOpen() || inMemory_) && mode_ == Mode::Writing; }
    void reset(Mode mode);
    std::size_t readRaw(void *buffer, std::size_t count);
    std::size_t readInChunk(void *buffer, std::size_t count);
    bool writeRaw(const void *data, std::size_t count);
    bool seekTo(std::uint64_t offset);
    bool liesWholeInFile(std::uint64_t dataStart, std::size_t got, std::size_t wanted);
    bool copyChunkAsItStands(ChunkFile &writer, const ChunkHeader &header,
                             std::string_view readSoFar);
    bool copyToEndOfChunk(ChunkFile &writer);
    bool copySurfaceName(ChunkFile &writer, std::uint64_t dataStart,
                         std::array<char, SURFACE_NAME_PIECE> &piece, std::size_t got);

    Mode mode_ = Mode::Reading;
    platform::BinaryFile file_;
    // Writing into memory_ instead of file_.
    bool inMemory_ = false;
    std::string memory_;
    // Writing: the header was copied as it stands, so the FORM length is not the writer's.
    bool formLengthKept_ = false;
    std::uint64_t position_ = 0;
    ChunkId subChunkId_{};
    std::uint16_t subChunkSize_ = 0;
    std::uint32_t chunkLength_ = 0;
    std::uint64_t chunkSizeOffset_ = 0;
    bool chunkBegun_ = false;
    // The chunk length last patched into the begun chunk's size field, if any.
    std::optional<std::uint32_t> patchedLength_;
    std::uint32_t formLength_ = 0;
    bool writeFailed_ = false;
    bool seekFailed_ = false;
    // Reading: nextSubChunk read a header whose data runs past the chunk and kept it back.
    bool subChunkHeaderHeld_ = false;
    ChunkId chunkId_{};
    std::uint32_t chunkSize_ = 0;
    std::uint32_t chunkRemaining_ = 0;
};

} // namespace exporter
