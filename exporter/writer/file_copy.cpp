/*
 * Runs the platform's whole-file copy and recasts its outcome as a FileCopy, so that callers get
 * states only on success and a failure only otherwise.
 */
#include "exporter/writer/file_copy.h"

#include "platform/platform.h"

namespace exporter {

FileCopy copyFile(std::string_view sourcePath, std::string_view destPath,
                  const platform::DestinationSeen &seen) {
    const platform::CopyOutcome outcome = platform::copyWholeFile(sourcePath, destPath, seen, true);
    switch (outcome.status) {
    case platform::CopyStatus::Copied:
        return {CopyResult::Copied, outcome.bytesCopied, {}, outcome.sourceRead, outcome.landed};
    // No landed state is passed on, since no new file landed; a caller must test landed before
    // reading it.
    case platform::CopyStatus::Unchanged:
        return {CopyResult::Unchanged, 0, {}, outcome.sourceRead, std::nullopt};
    case platform::CopyStatus::SourceMissing:
        return {CopyResult::SourceMissing, 0, outcome.failure, std::nullopt, std::nullopt};
    case platform::CopyStatus::SourceChanged:
        return {CopyResult::SourceChanged, outcome.bytesCopied, outcome.failure, std::nullopt,
                std::nullopt};
    // Both leave the switch for the return below it, as would a status without a case of its own.
    case platform::CopyStatus::ReadFailed:
    case platform::CopyStatus::WriteFailed: break;
    }
    return {CopyResult::WriteFailed, outcome.bytesCopied, outcome.failure, std::nullopt,
            std::nullopt};
}

} // namespace exporter
