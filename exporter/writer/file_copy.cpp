#include "exporter/writer/file_copy.h"

#include <array>

#include "platform/platform.h"

namespace exporter {

namespace {
constexpr std::size_t BLOCK_SIZE = 4096;
}

FileCopy copyFile(std::string_view sourcePath, std::string_view destPath) {
    platform::BinaryFile source;
    if (!source.open(sourcePath, platform::BinaryFile::Mode::Read)) {
        return {CopyResult::SourceMissing, 0};
    }
    platform::BinaryFile destination;
    if (!destination.open(destPath, platform::BinaryFile::Mode::Write)) {
        return {CopyResult::WriteFailed, 0};
    }
    std::array<unsigned char, BLOCK_SIZE> block;
    FileCopy copy{CopyResult::Copied, 0};
    for (;;) {
        const std::size_t count = source.read(block.data(), block.size());
        if (count == 0) {
            break;
        }
        if (!destination.write(block.data(), count)) {
            copy.result = CopyResult::WriteFailed;
            break;
        }
        copy.bytesCopied += count;
    }
    if (source.failed() || !destination.close()) {
        copy.result = CopyResult::WriteFailed;
    }
    return copy;
}

} // namespace exporter
