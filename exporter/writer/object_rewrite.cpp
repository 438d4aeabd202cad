#include "exporter/writer/object_rewrite.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>

#include "exporter/core/export_job.h"
#include "exporter/core/path_rules.h"
#include "exporter/core/write_errors.h"
#include "exporter/writer/chunk_file.h"
#include "exporter/writer/suffixed_reference.h"
#include "scenegrammar/scene_grammar.h"

namespace exporter {

namespace {

constexpr std::array<ChunkId, 3> IMAGE_SUB_CHUNK_IDS = {
    chunkId(ZR_COLOUR_IMAGE_ID),
    chunkId(ZR_REFLECTION_IMAGE_ID),
    chunkId(ZR_ALPHA_IMAGE_ID),
};

// The most data bytes a sub-chunk's 16-bit size can announce.
constexpr std::size_t MAX_SUB_CHUNK_DATA = 0xFFFF;

bool isImageSubChunk(const ChunkId &id) {
    return std::find(IMAGE_SUB_CHUNK_IDS.begin(), IMAGE_SUB_CHUNK_IDS.end(), id) !=
           IMAGE_SUB_CHUNK_IDS.end();
}

// What an image sub-chunk holds after its reference: the bytes past the terminating zero and,
// where the terminated reference has an odd length, past the zero that pads it. The host reads
// none of them, and they stay behind the new reference. A reference without a terminator runs
// to the end of the data and leaves nothing.
std::string_view bytesAfterReference(std::string_view data) {
    const std::size_t zero = data.find('\0');
    if (zero == std::string_view::npos) {
        return {};
    }
    std::size_t after = zero + 1;
    if (after % 2 == 1 && after < data.size() && data[after] == '\0') {
        ++after;
    }
    return data.substr(after);
}

// The data of a relocated image sub-chunk: the reference, its terminating zero, one more zero
// when that leaves an odd count, then the bytes the original held after its reference.
std::string relocatedData(std::string reference, std::string_view after) {
    reference.append(reference.size() % 2 == 0 ? 2 : 1, '\0');
    reference.append(after);
    return reference;
}

bool writeSubChunk(const ChunkId &id, std::string_view data, ChunkFile &destination) {
    return destination.writeSubChunkHeader(id, static_cast<std::uint16_t>(data.size())) &&
           destination.writeBytes(data.data(), data.size());
}

// Writes the image sub-chunk just read by the source, with its reference relocated when the
// object is being relocated. An empty reference names no image, and the host loads none: it is
// kept as it stands. A reference that is not relocated keeps its original sub-chunk, so the
// object loses nothing, and the user is told which reference in which object still points
// outside the export.
bool rewriteReference(const ChunkId &id, bool relocating, ChunkFile &source, ChunkFile &destination,
                      const FileSet &imageSet, const ExportJob &job,
                      std::vector<std::string> &unrelocated,
                      std::vector<RecordedReference> &relocatedOnes) {
    const std::optional<std::string> data = source.readSubChunkData();
    if (!data) {
        return false;
    }
    const std::string_view reference = std::string_view(*data).substr(0, data->find('\0'));
    if (!reference.empty()) {
        if (relocating) {
            std::string relocated = relocatedImageReference(reference, imageSet, job);
            if (!relocated.empty()) {
                const std::string newData = relocatedData(relocated, bytesAfterReference(*data));
                if (newData.size() <= MAX_SUB_CHUNK_DATA) {
                    relocatedOnes.push_back({std::string(reference), std::move(relocated)});
                    return writeSubChunk(id, newData, destination);
                }
            }
        }
        unrelocated.emplace_back(reference);
    }
    return writeSubChunk(id, *data, destination);
}

// The object walked from its first byte into the open destination: a well-formed object with
// its references relocated and its lengths recounted, any other file as it stands (what the
// host reads of it is walked all the same, so that its references are reported).
void rewriteChunks(ChunkFile &source, ChunkFile &destination, const FileSet &imageSet,
                   const ExportJob &job, std::vector<std::string> &unrelocated,
                   std::vector<RecordedReference> &relocated) {
    std::string header;
    if (!source.readFormHeader(header)) {
        return;
    }
    const bool relocating = isWellFormedObject(header, source.sizeWhenOpened());
    bool inSurface =
        (relocating ? destination.writeFormHeader() : destination.writeHeaderAsItStands(header)) &&
        source.copyToNextSurface(destination);
    while (inSurface && !destination.writeFailed()) {
        ChunkId id{};
        std::uint16_t size = 0;
        if (!source.nextSubChunk(id, size)) {
            // What the host does not read as sub-chunks (a tail too short for a header, a
            // sub-chunk running past its surface and all after it) stays with its surface.
            if (!source.copyRestOfChunk(destination)) {
                break;
            }
            destination.patchChunkSize();
            inSurface = source.copyToNextSurface(destination);
        } else if (isImageSubChunk(id)) {
            if (!rewriteReference(id, relocating, source, destination, imageSet, job, unrelocated,
                                  relocated)) {
                break;
            }
        } else if (!source.copySubChunk(destination)) {
            break;
        }
    }
}

// A source that could not be read to its end, or that changed while it was read (the close
// looks once more), would leave the destination short or a mix of two files, which must not
// pass for a whole object: it is dropped, and an earlier export's file stays. The end of a
// malformed source is no failure.
// told learns where and why a failure came, and what landed.
RewriteResult closeBoth(ChunkFile &source, ChunkFile &destination, RewriteDetail &told) {
    const bool sourceReadWhole = !source.readFailed();
    source.closeChunkFile();
    if (!sourceReadWhole || source.sourceChanged()) {
        told.failure = source.failure();
        destination.discardChunkFile();
        return source.sourceChanged() ? RewriteResult::SourceChanged : RewriteResult::WriteFailed;
    }
    const bool closed = destination.closeChunkFile();
    told.failure = destination.failure();
    told.landed = destination.landed();
    told.bytes = destination.bytesLanded();
    if (closed) {
        told.sourceRead = source.stateWhenOpened();
        told.landedState = destination.landedState();
    }
    return closed ? RewriteResult::Written : RewriteResult::WriteFailed;
}

} // namespace

// Any text after a sequence or clip suffix goes with it. A plain reference goes where the image
// set put that very source, or nowhere (the empty text) when the set does not list it.
std::string relocatedImageReference(std::string_view reference, const FileSet &imageSet,
                                    const ExportJob &job) {
    if (const scenegrammar::SuffixCut cut = scenegrammar::cutAtSuffix(reference);
        !cut.suffix.empty()) {
        return relocatedSuffixedReference(cut.text, cut.suffix, imageSet, job);
    }
    return findRelativePath(imageSet, FileKind::Image, job.paths, destinationName(reference, 0),
                            resolveSourcePath(FileKind::Image, reference, job.paths));
}

RewriteResult rewriteObjectFile(std::string_view sourcePath, std::string_view destPath,
                                const FileSet &imageSet, ExportJob &job) {
    std::vector<std::string> unrelocated;
    const RewriteResult result =
        rewriteObjectFile(sourcePath, destPath, imageSet, std::as_const(job), unrelocated);
    for (const std::string &reference : unrelocated) {
        addUnrelocatedReference(reference, sourcePath, job);
    }
    return result;
}

RewriteResult rewriteObjectFile(std::string_view sourcePath, std::string_view destPath,
                                const FileSet &imageSet, const ExportJob &job,
                                std::vector<std::string> &unrelocated,
                                const platform::DestinationSeen &seen, RewriteDetail *detail) {
    RewriteDetail unasked;
    RewriteDetail &told = detail != nullptr ? *detail : unasked;
    told = {};
    ChunkFile source;
    if (!source.openChunkFile(sourcePath, ChunkFile::Mode::Reading)) {
        told.failure = source.failure();
        return RewriteResult::SourceMissing;
    }
    ChunkFile destination;
    if (!destination.openChunkFile(destPath, ChunkFile::Mode::Writing, seen)) {
        told.failure = destination.failure();
        return RewriteResult::WriteFailed;
    }
    rewriteChunks(source, destination, imageSet, job, unrelocated, told.relocated);
    return closeBoth(source, destination, told);
}

RewriteResult rewriteObjectIntoMemory(std::string_view sourcePath, const FileSet &imageSet,
                                      const ExportJob &job, std::vector<std::string> &unrelocated,
                                      std::string &bytes) {
    bytes.clear();
    ChunkFile source;
    if (!source.openChunkFile(sourcePath, ChunkFile::Mode::Reading)) {
        return RewriteResult::SourceMissing;
    }
    ChunkFile destination;
    destination.openChunkFileInMemory();
    RewriteDetail unasked;
    rewriteChunks(source, destination, imageSet, job, unrelocated, unasked.relocated);
    const RewriteResult result = closeBoth(source, destination, unasked);
    if (result == RewriteResult::Written) {
        bytes = destination.writtenBytes();
    }
    return result;
}

} // namespace exporter
