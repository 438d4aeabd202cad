// The profile on arbitrary bytes. Loaded as the profile file: no crash, no sanitizer report, no
// leak, whatever the lines hold or however long they are. Then saved as an export folder and a
// project name (the bytes' two halves): a save either loads back exactly these two values, or
// is refused and leaves the file as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <unistd.h>

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"
#include "exporter/core/profile.h"
#include "platform/platform.h"

namespace {

const std::string &profileFile() {
    static const std::string path = [] {
        std::string pattern = "/tmp/zr-fuzz-profile-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        return pattern + "/exporter.cfg";
    }();
    return path;
}

std::string fileBytes() {
    std::ifstream in(profileFile(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

exporter::ExportJob preparedJob() {
    exporter::ExportJob job;
    job.choices.localExportDir = "Z:\\tmp";
    job.choices.exportDirEdit = "Z:\\tmp";
    job.choices.projectNameEdit = "change_me";
    return job;
}

void loadArbitraryFile(std::string_view bytes) {
    std::ofstream(profileFile(), std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    exporter::moduleState() = exporter::ModuleState{};
    exporter::ExportJob job = preparedJob();
    if (exporter::loadProfile(platform::toHostPath(profileFile()), job) != 1 ||
        !job.choices.login || !job.choices.password || !job.choices.siteHost ||
        job.choices.port == 0) {
        std::abort();
    }
}

// The file holds the bytes loadArbitraryFile wrote.
void saveArbitraryValues(std::string_view bytes) {
    const std::string path = platform::toHostPath(profileFile());
    exporter::ExportJob job = preparedJob();
    job.choices.exportDirEdit = std::string(bytes.substr(0, bytes.size() / 2));
    job.choices.projectNameEdit = std::string(bytes.substr(bytes.size() / 2));
    if (exporter::saveProfile(path, job) != 1) {
        if (fileBytes() != bytes) {
            std::abort();
        }
        return;
    }
    exporter::ExportJob reread = preparedJob();
    exporter::loadProfile(path, reread);
    if (reread.choices.localExportDir != job.choices.localExportDir ||
        reread.choices.projectName != job.choices.projectName) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    loadArbitraryFile(bytes);
    saveArbitraryValues(bytes);
    return 0;
}
