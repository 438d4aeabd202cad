// The object rewrite on arbitrary bytes: it must neither crash nor leak, a destination in a
// writable folder is always written, and the lengths in it always match its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "exporter/core/export_job.h"
#include "exporter/scan/file_set.h"
#include "exporter/writer/object_rewrite.h"
#include "platform/platform.h"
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

// One listed image, so that plain references are both found and missed.
exporter::FileSet makeImageSet() {
    auto node = std::make_unique<exporter::FileNode>();
    node->sourcePath = "C:\\maps\\sky.tga";
    node->fileName = "sky.tga";
    node->key = "sky.tga";
    node->sourceKey = "c:\\maps\\sky.tga";
    node->relativePath = "images\\proj\\sky.tga";
    return node;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const ScratchFolder folder;
    static const exporter::FileSet imageSet = makeImageSet();

    std::ofstream(folder.native("in.zob"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    exporter::ExportJob job;
    job.contentDir = "C:\\content";
    job.imagesRelDir = "images/proj";
    if (exporter::rewriteObjectFile(folder.host("in.zob"), folder.host("out.zob"), imageSet, job) !=
        exporter::RewriteResult::Written) {
        std::abort();
    }
    std::ifstream in(folder.native("out.zob"), std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!object_layout::problem(written).empty()) {
        std::abort();
    }
    return 0;
}
