// The profile loader on arbitrary bytes as the profile file: no crash, no sanitizer report, no
// leak, whatever the lines hold or however long they are.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    std::ofstream(profileFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));

    exporter::moduleState() = exporter::ModuleState{};
    exporter::ExportJob job;
    job.choices.localExportDir = "Z:\\tmp";
    job.choices.exportDirEdit = "Z:\\tmp";
    job.choices.projectNameEdit = "change_me";
    if (exporter::loadProfile(platform::toHostPath(profileFile()), job) != 1 ||
        !job.choices.login || !job.choices.password || !job.choices.siteHost ||
        job.choices.port == 0) {
        std::abort();
    }
    return 0;
}
