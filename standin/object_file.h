// What the stand-in host reads from an object file: the image references of its surfaces.
// The file is a FORM of type ZROB with big-endian sizes; chunks follow its 12-byte header up
// to the end of the file. A "SURF" chunk holds the surface name (zero-terminated, padded to an
// even length), then sub-chunks of a 4-byte ID and a 16-bit size; "TIMG", "RIMG" and "TALP"
// hold a zero-terminated image reference.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace standin {

// Every image reference of every surface, in file order (repeats included). Malformed input
// (truncated chunks, sizes beyond the end, names or references without a terminator) never
// leads to a read outside the bytes: what cannot be read whole is skipped, and a reference
// without a terminator ends at the end of its sub-chunk.
std::vector<std::string> surfaceImageReferences(std::span<const std::uint8_t> bytes);

// The same for a file (native path); a file that is missing, unreadable or not a regular
// file (a folder, a FIFO, a device) has none.
std::vector<std::string> surfaceImageReferencesOfFile(const std::string &nativePath);

} // namespace standin
