#include "standin/cli/export_summary.h"

#include <cstdio>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "exporter/scan/file_set.h"
#include "platform/platform.h"

namespace zrhost {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view ORIGINAL_LABEL = "Original File: ";
constexpr std::string_view RELOCATED_LABEL = " Relocated to: ";

// The logs are CR LF text.
bool readLine(std::istream &in, std::string &line) {
    if (!std::getline(in, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

bool exists(const std::string &nativePath) {
    std::error_code error;
    return fs::is_regular_file(nativePath, error);
}

// The regular files of each folder asked about, each folder listed once: thousands of written
// files cost a few listings, not a look-up each.
class WrittenFiles {
public:
    bool contains(const std::string &nativePath) {
        const std::size_t cut = nativePath.rfind('/');
        if (cut == std::string::npos) {
            return exists(nativePath);
        }
        const std::string folder = nativePath.substr(0, cut + 1);
        auto listed = folders_.find(folder);
        if (listed == folders_.end()) {
            listed = folders_.emplace(folder, list(folder)).first;
        }
        return listed->second.contains(nativePath.substr(cut + 1));
    }

private:
    static std::unordered_set<std::string> list(const std::string &folder) {
        std::unordered_set<std::string> names;
        const std::unique_ptr<DIR, int (*)(DIR *)> listing(::opendir(folder.c_str()), ::closedir);
        if (!listing) {
            return names;
        }
        while (const dirent *entry = ::readdir(listing.get())) {
            // The kind the listing tells, or (where it tells none, or for a link) the file's own.
            const bool regular = entry->d_type == DT_REG ||
                                 ((entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) &&
                                  exists(folder + entry->d_name));
            if (regular) {
                names.emplace(entry->d_name);
            }
        }
        return names;
    }

    std::unordered_map<std::string, std::unordered_set<std::string>> folders_;
};

// mod_hist.log: an "Object Files:" and an "Image Files:" section of entries, each an
// "Original File:" line, a " Relocated to:" line (but for null objects) and a status line.
void countEntries(const fs::path &modHistLog, ExportSummary &summary) {
    std::ifstream in(modHistLog);
    WrittenFiles writtenFiles;
    int *written = nullptr;
    std::string destination;
    bool inEntry = false;
    std::string line;
    while (readLine(in, line)) {
        if (line == "Object Files:") {
            written = &summary.objectsWritten;
        } else if (line == "Image Files:") {
            written = &summary.imagesWritten;
        } else if (line.starts_with(ORIGINAL_LABEL)) {
            inEntry = true;
            destination.clear();
        } else if (inEntry && line.starts_with(RELOCATED_LABEL)) {
            destination = platform::toNativePath(line.substr(RELOCATED_LABEL.size()));
        } else if (inEntry && line.starts_with(' ')) {
            inEntry = false;
            const std::string_view status = std::string_view(line).substr(1);
            if (status == exporter::NOT_FOUND_STATUS) {
                ++summary.missing;
            } else if (status == exporter::NULL_OBJECT_STATUS) {
                ++summary.nullObjects;
            } else if (written != nullptr && !destination.empty() &&
                       writtenFiles.contains(destination)) {
                ++*written;
            }
        }
    }
}

// err_info.log: each error is a heading line "   N >> HEADING" and two detail lines
// "   N >>\tDETAIL".
int countErrors(const fs::path &errInfoLog) {
    std::ifstream in(errInfoLog);
    int errors = 0;
    std::string line;
    while (readLine(in, line)) {
        const std::size_t marker = line.find(" >> ");
        if (marker != std::string::npos && line.find_first_not_of(" 0123456789") == marker + 1) {
            ++errors;
        }
    }
    return errors;
}

std::string plural(int count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

ExportSummary summarizeExport(const std::vector<std::string> &sceneSaves,
                              const std::string &exportFolder, const std::string &sceneFileName,
                              double seconds) {
    ExportSummary summary;
    summary.seconds = seconds;
    if (sceneSaves.empty()) {
        return summary;
    }
    // The working copy lies in the scenes folder of the export, whose project sub-folder
    // the logs folder has as well.
    const fs::path scenesFolder = fs::path(platform::toNativePath(sceneSaves.back())).parent_path();
    std::error_code error;
    const fs::path exportRoot = fs::absolute(exportFolder, error).lexically_normal();
    const fs::path project = scenesFolder.lexically_relative(exportRoot / "scenes");
    if (error || project.empty() || *project.begin() == "..") {
        return summary;
    }
    const fs::path logsFolder = (exportRoot / "logs" / project).lexically_normal();
    countEntries(logsFolder / "mod_hist.log", summary);
    summary.errors = countErrors(logsFolder / "err_info.log");
    if (summary.errors > 0) {
        summary.errInfoPath = (logsFolder / "err_info.log").string();
    }
    const fs::path scene = scenesFolder / sceneFileName;
    if (exists(scene.string())) {
        summary.scenePath = scene.lexically_normal().string();
    }
    return summary;
}

void printSummary(const ExportSummary &summary, const std::string &exportFolder,
                  std::ostream &out) {
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.2f s", summary.seconds);
    out << "Export to " << exportFolder << ": "
        << plural(summary.objectsWritten, "object", "objects") << " and "
        << plural(summary.imagesWritten, "image or frame", "images and frames") << " written, "
        << plural(summary.nullObjects, "null object", "null objects") << ", " << summary.missing
        << " missing, " << plural(summary.errors, "error", "errors") << ", " << elapsed << '\n';
    if (summary.scenePath) {
        out << "Exported scene: " << *summary.scenePath << '\n';
    }
    if (summary.errInfoPath) {
        out << "Errors listed in: " << *summary.errInfoPath << '\n';
    }
}

} // namespace zrhost
