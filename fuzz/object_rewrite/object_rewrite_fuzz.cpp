// The object rewrite on arbitrary bytes: it must neither crash nor leak, and a destination in a
// writable folder is always written. A well-formed source gets the rewrite's own header with a
// FORM length that counts the bytes after it, and the stand-in host reads it as it reads the
// source: the same chunks, surface names and sub-chunks in the same order, byte for byte, and
// the same bytes it does not read, except the image references that were relocated (whose
// sub-chunks keep the bytes after the reference). Any other source is copied byte for byte.
// Every reference the host reads and that kept its bytes is one the rewrite reports as not
// relocated, in order. The rewrite into memory gives the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "exporter/core/export_job.h"
#include "exporter/core/file_set.h"
#include "exporter/writer/chunk_file.h"
#include "exporter/writer/object_rewrite.h"
#include "platform/platform.h"
#include "standin/scene/object_file.h"
#include "standin/scene/regular_file.h"
#include "standin/verify/object_compare.h"
#include "tests/exporter/writer/object_layout.h"

namespace {

class ScratchFolder {
public:
    // In memory where the machine offers it: every input is written and read back as a file.
    ScratchFolder() {
        for (const char *base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/zr-fuzz-object-XXXXXX";
            if (::mkdtemp(pattern.data()) != nullptr) {
                native_ = pattern;
                return;
            }
        }
        std::abort();
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;
    ~ScratchFolder() { std::filesystem::remove_all(native_); }

    std::filesystem::path native(const char *name) const { return native_ / name; }
    std::string host(const char *name) const { return platform::toHostPath(native(name).string()); }

private:
    std::filesystem::path native_;
};

// Where the job puts images: every relocated reference begins with it.
constexpr std::string_view RELOCATED_PREFIX = "images\\proj\\";

// One listed image, so that plain references are both found and missed.
exporter::FileSet makeImageSet() {
    auto node = std::make_unique<exporter::FileNode>();
    node->sourcePath = "C:\\maps\\sky.tga";
    node->fileName = "sky.tga";
    return node;
}

void check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

bool sameBytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    return std::ranges::equal(a, b);
}

std::span<const std::uint8_t> bytesOf(const std::string &text) {
    return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

// A sub-chunk the rewrite wrote for a reference it relocated: the new reference, its zero, one
// more zero when that leaves an odd count, then what the original held after its reference.
bool isRelocation(const standin::ObjectSubChunk &exported,
                  const standin::ObjectSubChunk &original) {
    const std::string text = standin::imageReference(exported.data);
    const std::size_t padded = text.size() + 1 + (text.size() + 1) % 2;
    const auto after = standin::bytesAfterReference(original.data);
    return text.starts_with(RELOCATED_PREFIX) && exported.data.size() == padded + after.size() &&
           std::ranges::all_of(exported.data.subspan(text.size(), padded - text.size()),
                               [](std::uint8_t byte) { return byte == 0; }) &&
           sameBytes(exported.data.subspan(padded), after);
}

class Invariant {
public:
    explicit Invariant(const std::vector<std::string> &unrelocated)
        : unrelocated_(unrelocated), next_(unrelocated_.begin()) {}

    void holdsFor(const standin::ObjectReading &exported, const standin::ObjectReading &original) {
        check(exported.chunks.size() == original.chunks.size());
        for (std::size_t i = 0; i < original.chunks.size(); ++i) {
            const standin::ObjectChunk &chunk = exported.chunks[i];
            const standin::ObjectChunk &source = original.chunks[i];
            check(chunk.id == source.id);
            if (source.id == "SURF") {
                check(sameBytes(chunk.surfaceName, source.surfaceName));
                subChunksMatch(chunk, source);
                check(sameBytes(chunk.unreadTail, source.unreadTail));
            } else {
                check(sameBytes(chunk.data, source.data));
            }
        }
        check(sameBytes(exported.unreadTail, original.unreadTail));
        check(next_ == unrelocated_.end());
    }

private:
    void subChunksMatch(const standin::ObjectChunk &surface, const standin::ObjectChunk &source) {
        check(surface.subChunks.size() == source.subChunks.size());
        for (std::size_t i = 0; i < source.subChunks.size(); ++i) {
            const standin::ObjectSubChunk &sub = surface.subChunks[i];
            const standin::ObjectSubChunk &original = source.subChunks[i];
            check(sub.id == original.id);
            const std::string reference = standin::isImageSubChunk(original.id)
                                              ? standin::imageReference(original.data)
                                              : std::string();
            if (reference.empty()) {
                check(sameBytes(sub.data, original.data));
            } else if (next_ != unrelocated_.end() && *next_ == reference &&
                       sameBytes(sub.data, original.data)) {
                ++next_;
            } else {
                check(isRelocation(sub, original));
            }
        }
    }

    const std::vector<std::string> &unrelocated_;
    std::vector<std::string>::const_iterator next_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const ScratchFolder folder;
    static const exporter::FileSet imageSet = makeImageSet();

    std::ofstream(folder.native("in.zob"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    exporter::ExportJob job;
    job.paths.contentDir = "C:\\content";
    job.paths.imagesRelDir = "images/proj";
    std::vector<std::string> unrelocated;
    check(exporter::rewriteObjectFile(folder.host("in.zob"), folder.host("out.zob"), imageSet, job,
                                      unrelocated) == exporter::RewriteResult::Written);
    std::ifstream in(folder.native("out.zob"), std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string_view source(reinterpret_cast<const char *>(data), size);
    if (exporter::isWellFormedObject(source, size)) {
        check(object_layout::formProblem(written).empty());
    } else {
        check(written == source);
    }
    std::vector<std::string> unrelocatedInMemory;
    std::string inMemory;
    check(exporter::rewriteObjectIntoMemory(folder.host("in.zob"), imageSet, job,
                                            unrelocatedInMemory,
                                            inMemory) == exporter::RewriteResult::Written);
    check(inMemory == written && unrelocatedInMemory == unrelocated);

    Invariant(unrelocated)
        .holdsFor(standin::readObject(bytesOf(written)), standin::readObject({data, size}));
    const auto exported = standin::RegularFile::open(folder.native("out.zob").string());
    const auto original = standin::RegularFile::open(folder.native("in.zob").string());
    check(exported && original);
    check(!standin::compareObjectFiles(*exported, *original).difference);
    return 0;
}
