// Writes the exported copy of an object file chunk by chunk, with the image references of its
// surfaces relocated into the content tree.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "exporter/core/export_record.h"
#include "exporter/core/file_set.h"

namespace exporter {

struct ExportJob;

enum class RewriteResult {
    Written,       // the destination holds the whole rewritten object
    SourceMissing, // the source cannot be opened; no destination was written
    WriteFailed,   // the destination cannot be created or written whole; it is as it was
    SourceChanged, // the source changed while it was read; the destination is as it was
};

// What a rewrite came to beside its result: whether a new file landed (a destination that held
// the rewritten bytes already is left as it is), its size, and where and why it failed.
// Written: the source as it was read, the destination as it landed, and each reference
// relocated with the text written for it.
struct RewriteDetail {
    bool landed = false;
    std::uint64_t bytes = 0;
    platform::WriteFailure failure;
    std::optional<platform::NameState> sourceRead;
    std::optional<platform::NameState> landedState;
    std::vector<RecordedReference> relocated;
};

// The text the rewrite writes for an image reference: where the image set puts that image, or
// the empty text when it is not relocated.
std::string relocatedImageReference(std::string_view reference, const FileSet &imageSet,
                                    const ExportJob &job);

// The rewrite walks the object as the host reads it and copies everything it does not relocate
// as it stands, also what the host does not read and the bytes of a reference's sub-chunk after
// the reference. Only a well-formed object (isWellFormedObject) is relocated: any other file is
// copied byte for byte. Each reference the host reads that is not relocated keeps its original
// sub-chunk and is entered as an error naming it and the object; references the host never
// reads are neither relocated nor entered.
RewriteResult rewriteObjectFile(std::string_view sourcePath, std::string_view destPath,
                                const FileSet &imageSet, ExportJob &job);

// The same, touching nothing shared (it may run beside other rewrites): the references that
// could not be relocated are collected in unrelocated, in the order met, for the caller to
// enter. seen is what the plan saw at the destination; detail, when given, is told what the
// rewrite came to.
RewriteResult rewriteObjectFile(std::string_view sourcePath, std::string_view destPath,
                                const FileSet &imageSet, const ExportJob &job,
                                std::vector<std::string> &unrelocated,
                                const platform::DestinationSeen &seen = {},
                                RewriteDetail *detail = nullptr);

// The same rewrite into memory, touching no file but the source: bytes holds exactly what
// rewriteObjectFile would write, and unrelocated the same references, when the result is
// Written (else bytes is empty). WriteFailed here means the source could not be read whole.
RewriteResult rewriteObjectIntoMemory(std::string_view sourcePath, const FileSet &imageSet,
                                      const ExportJob &job, std::vector<std::string> &unrelocated,
                                      std::string &bytes);

} // namespace exporter
