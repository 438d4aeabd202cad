// Comparing an exported object file with its original, chunk by chunk as the host reads them
// (chunks from offset 12 to the end of the file, a chunk or sub-chunk that does not lie whole
// inside its container is not read). An original that is no well-formed object
// (isWellFormedObject) is one the export copies as it stands, so the exported file must hold
// its very bytes. For a well-formed original, the exported file's header must be the one the
// export writes: "FORM", a length that counts every byte after it, "ZROB". Every chunk must be
// equal except the image references that the export relocates ("TIMG", "RIMG" and "TALP"
// sub-chunks of a "SURF" chunk), whose sub-chunks must hold the same bytes after the reference:
// the references are handed back in pairs, so the caller can compare the files they name
// instead.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standin/scene/regular_file.h"

namespace standin {

struct SurfaceReferencePair {
    std::string surface;  // the surface's name (printable), as the original holds it
    std::string subChunk; // "TIMG", "RIMG" or "TALP"
    std::string exported; // the reference as the exported file holds it, up to its zero
    std::string original;
};

struct ObjectComparison {
    // The first difference, naming the chunk (and surface and sub-chunk) where it lies; the
    // comparison stops there.
    std::optional<std::string> difference;
    // The image sub-chunks met before any difference, in file order.
    std::vector<SurfaceReferencePair> references;
    std::uint64_t bytesCompared = 0; // bytes of chunk data found equal
};

ObjectComparison compareObjectFiles(const RegularFile &exported, const RegularFile &original);

} // namespace standin
