// What the stand-in host reads from an object file: the image references of its surfaces.
// The file is a FORM of type ZROB with big-endian sizes; chunks follow its 12-byte header up
// to the end of the file. A "SURF" chunk holds the surface name (zero-terminated, padded to an
// even length), then sub-chunks of a 4-byte ID and a 16-bit size; "TIMG", "RIMG" and "TALP"
// hold a zero-terminated image reference.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// A sub-chunk that lies whole inside its surface.
struct ObjectSubChunk {
    std::string_view id;
    std::span<const std::uint8_t> data;
};

// A chunk that lies whole in the file.
struct ObjectChunk {
    std::string_view id;
    std::span<const std::uint8_t> data;
    // "SURF" chunks only. The name with its terminator and pad byte, or the whole data when it
    // has no terminator or no room for the pad byte; the sub-chunks read after it; and the bytes
    // after those that are not read (a tail too short for a sub-chunk header, or a sub-chunk
    // running past the surface with all that follows it).
    std::span<const std::uint8_t> surfaceName;
    std::vector<ObjectSubChunk> subChunks;
    std::span<const std::uint8_t> unreadTail;
};

// An object file as the host reads it: the chunks after the 12-byte header, in order, then the
// bytes it does not read (a chunk running past the end of the file, or a piece too short for a
// chunk header). Every part is a view into the bytes read; a file shorter than the header has
// no parts.
struct ObjectReading {
    std::vector<ObjectChunk> chunks;
    std::span<const std::uint8_t> unreadTail;
};

ObjectReading readObject(std::span<const std::uint8_t> bytes);

// A well-formed object, by the rule the export applies before it rewrites one: at least the
// 12-byte header, which reads "FORM", a FORM length equal to the number of bytes after the
// length field (fileSize less 8) and the type "ZROB". The export copies any other file byte for
// byte. firstBytes holds at least the file's first 12 bytes, or all of a shorter file.
bool isWellFormedObject(std::span<const std::uint8_t> firstBytes, std::uint64_t fileSize);

// "TIMG", "RIMG" and "TALP", exactly: the sub-chunks that name a surface's images.
bool isImageSubChunk(std::string_view id);

// The image reference of an image sub-chunk's data: its text up to the first zero byte, or all
// of it when there is none. An empty reference names no image.
std::string imageReference(std::span<const std::uint8_t> data);

// What an image sub-chunk's data holds after its reference, which the host does not read: the
// bytes past its zero and, where the terminated reference has an odd length, past the zero byte
// that pads it. None for a reference without a zero.
std::span<const std::uint8_t> bytesAfterReference(std::span<const std::uint8_t> data);

// Every image reference of every surface, in file order (repeats included). Malformed input
// (truncated chunks, sizes beyond the end, names or references without a terminator) never
// leads to a read outside the bytes: what cannot be read whole is skipped, and a reference
// without a terminator ends at the end of its sub-chunk.
std::vector<std::string> surfaceImageReferences(std::span<const std::uint8_t> bytes);

// The same for a file (native path); a file that is missing, unreadable or not a regular
// file (a folder, a FIFO, a device) has none.
std::vector<std::string> surfaceImageReferencesOfFile(const std::string &nativePath);

} // namespace standin
