// The scene rewrite on arbitrary bytes as the working copy: no crash, no sanitizer report, no
// leak, whatever the lines hold; and verify, which states on its own what the rewrite may make
// of a line, takes every line written as the rewrite of the line read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "exporter/core/export_job.h"
#include "exporter/core/path_rules.h"
#include "exporter/writer/scene_rewrite.h"
#include "platform/platform.h"
#include "standin/verify/scene_lines.h"

namespace {

// One folder for the whole run, removed at exit: the working copy and the exported scene.
// A plain array, so that it outlives every destructor that runs before the removal.
char workFolder[] = "/tmp/zr-fuzz-scene-XXXXXX";

void removeWorkFolder() { std::filesystem::remove_all(workFolder); }

bool makeWorkFolder() {
    if (::mkdtemp(workFolder) == nullptr) {
        std::abort();
    }
    return std::atexit(removeWorkFolder) == 0;
}

void listFile(exporter::ExportJob &job, exporter::FileKind kind, const std::string &reference) {
    exporter::FileSet &set =
        kind == exporter::FileKind::Object ? job.plan.objectSet : job.plan.imageSet;
    std::int32_t clash = 0;
    const std::string name = exporter::destinationName(reference, 0);
    exporter::insertFile(set, exporter::resolveSourcePath(kind, reference, job.paths), name, 0,
                         clash, kind, 0, job.plan.countOf(kind));
}

// The lines of a text file as the platform reads them: a newline ends one, a CR before it is
// not part of it, and a last line without a newline counts when it is not empty.
std::vector<std::string> linesOf(const std::string &bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (const char c : bytes) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string bytesOf(const std::string &hostPath) {
    std::ifstream in(platform::toNativePath(hostPath), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool folderMade = makeWorkFolder();
    (void)folderMade;
    const std::string folder = platform::toHostPath(workFolder);
    const std::string workingCopy = folder + "\\working_zr_";
    std::ofstream(platform::toNativePath(workingCopy), std::ios::binary)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));

    exporter::ExportJob job;
    job.paths.contentDir = folder;
    job.paths.objectsRelDir = "objects/proj";
    job.paths.imagesRelDir = "images/proj";
    job.paths.objectsDestDir = folder + "/objects/proj";
    job.paths.imagesDestDir = folder + "/images/proj";
    listFile(job, exporter::FileKind::Object, "Objects/car.dat");
    listFile(job, exporter::FileKind::Image, "Images/sky.tga");
    const std::string exportedScene = folder + "/scene.zrs";
    if (exporter::rewriteSceneFile(workingCopy, exportedScene, job.plan.objectSet,
                                   job.plan.imageSet, job) != exporter::RewriteResult::Written) {
        return 0;
    }
    const std::vector<std::string> read = linesOf(bytesOf(workingCopy));
    const std::vector<std::string> written = linesOf(bytesOf(exportedScene));
    if (written.size() != read.size()) {
        std::abort();
    }
    for (std::size_t line = 0; line < read.size(); ++line) {
        if (!standin::isRewriteOf(written[line], read[line])) {
            std::abort();
        }
    }
    return 0;
}
