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

namespace exporter {

namespace {

constexpr std::array<ChunkId, 3> IMAGE_SUB_CHUNK_IDS = {
    chunkId(ZR_COLOUR_IMAGE_ID),
    chunkId(ZR_REFLECTION_IMAGE_ID),
    chunkId(ZR_ALPHA_IMAGE_ID),
};

// The longest reference whose terminator and pad byte still fit a sub-chunk's 16-bit size.
constexpr std::size_t MAX_REFERENCE_LENGTH = 65533;

bool isImageSubChunk(const ChunkId &id) {
    return std::find(IMAGE_SUB_CHUNK_IDS.begin(), IMAGE_SUB_CHUNK_IDS.end(), id) !=
           IMAGE_SUB_CHUNK_IDS.end();
}

// Any text after a sequence or clip suffix goes with it. A plain reference goes where the image
// set put that very source, or nowhere (the empty text) when the set does not list it.
std::string relocatedReference(std::string_view reference, const FileSet &imageSet,
                               const ExportJob &job) {
    for (const std::string_view suffix : {SEQUENCE_SUFFIX, CLIP_SUFFIX}) {
        const std::size_t at = reference.find(suffix);
        if (at != std::string_view::npos) {
            return relocatedSuffixedReference(reference.substr(0, at), suffix, imageSet, job);
        }
    }
    return findRelativePath(imageSet, FileKind::Image, job.paths, destinationName(reference, 0),
                            resolveSourcePath(FileKind::Image, reference, job.paths));
}

// A sub-chunk holding reference, its terminating zero and, when that leaves an odd count, one
// more zero.
bool writeReference(const ChunkId &id, std::string reference, ChunkFile &destination) {
    reference.append(reference.size() % 2 == 0 ? 2 : 1, '\0');
    return destination.writeSubChunkHeader(id, static_cast<std::uint16_t>(reference.size())) &&
           destination.writeBytes(reference.data(), reference.size());
}

// Writes the image sub-chunk just read by the source with its reference relocated. An empty
// reference names no image, and the host loads none: it is kept as it stands. A reference
// that cannot be relocated keeps its original sub-chunk, so the object loses nothing, and the
// user is told which reference in which object still points outside the export.
bool rewriteReference(const ChunkId &id, ChunkFile &source, ChunkFile &destination,
                      const FileSet &imageSet, const ExportJob &job,
                      std::vector<std::string> &unrelocated) {
    const std::optional<std::string> data = source.readSubChunkData();
    if (!data) {
        return false;
    }
    const std::string_view reference = std::string_view(*data).substr(0, data->find('\0'));
    if (!reference.empty()) {
        std::string relocated = relocatedReference(reference, imageSet, job);
        if (!relocated.empty() && relocated.size() <= MAX_REFERENCE_LENGTH) {
            return writeReference(id, std::move(relocated), destination);
        }
        unrelocated.emplace_back(reference);
    }
    return destination.writeSubChunkHeader(id, static_cast<std::uint16_t>(data->size())) &&
           destination.writeBytes(data->data(), data->size());
}

} // namespace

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
                                const platform::DestinationSeen &seen) {
    ChunkFile source;
    if (!source.openChunkFile(sourcePath, ChunkFile::Mode::Reading)) {
        return RewriteResult::SourceMissing;
    }
    ChunkFile destination;
    if (!destination.openChunkFile(destPath, ChunkFile::Mode::Writing, seen)) {
        return RewriteResult::WriteFailed;
    }
    bool inSurface = destination.writeFormHeader() && source.skipFormHeader() &&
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
            if (!rewriteReference(id, source, destination, imageSet, job, unrelocated)) {
                break;
            }
        } else if (!source.copySubChunk(destination)) {
            break;
        }
    }
    // A source that could not be read to its end, or that changed while it was read (the close
    // looks once more), would leave the destination short or a mix of two files, which must
    // not pass for a whole object: it is dropped, and an earlier export's file stays. The end
    // of a malformed source is no failure.
    const bool sourceReadWhole = !source.readFailed();
    source.closeChunkFile();
    if (!sourceReadWhole || source.sourceChanged()) {
        destination.discardChunkFile();
        return source.sourceChanged() ? RewriteResult::SourceChanged : RewriteResult::WriteFailed;
    }
    return destination.closeChunkFile() ? RewriteResult::Written : RewriteResult::WriteFailed;
}

} // namespace exporter
