#include "standin/cli/export_summary.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "exporter/core/file_set.h"
#include "exporter/core/log_labels.h"
#include "platform/platform.h"

namespace zrhost {

namespace {

namespace fs = std::filesystem;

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

// err_info.log: each error is a heading line "   N >> HEADING" and two detail lines
// "   N >>\tDETAIL".
int countErrors(const std::string &errInfoLog) {
    std::ifstream in(errInfoLog);
    int errors = 0;
    std::string line;
    while (readLine(in, line)) {
        const std::size_t marker = line.find(std::string(exporter::ERROR_MARKER) + " ");
        if (marker != std::string::npos && line.find_first_not_of(" 0123456789") == marker + 1) {
            ++errors;
        }
    }
    return errors;
}

std::int64_t nanoseconds(const timespec &time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

std::string plural(int count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

std::optional<FileState> fileStateOf(const std::string &nativePath) {
    struct stat status {};
    if (::lstat(nativePath.c_str(), &status) != 0) {
        return std::nullopt;
    }
    return FileState{static_cast<std::uint64_t>(status.st_dev),
                     static_cast<std::uint64_t>(status.st_ino),
                     static_cast<std::uint64_t>(status.st_size),
                     nanoseconds(status.st_mtim),
                     nanoseconds(status.st_ctim),
                     S_ISREG(status.st_mode)};
}

bool ExportWatch::Watched::changed() const {
    const auto after = fileStateOf(path);
    return after && after != before;
}

ExportWatch::Watched ExportWatch::watch(const std::string &hostPath, exporter::FileKind kind) {
    Watched watched;
    watched.path = platform::toNativePath(hostPath);
    watched.kind = kind;
    watched.before = fileStateOf(watched.path);
    return watched;
}

ExportWatch::ExportWatch(const exporter::ExportJob &plan) {
    // Held for the whole run: no more room than the files take.
    files_.reserve(static_cast<std::size_t>(plan.plan.objectCount + plan.plan.imageCount));
    for (const auto kind : {exporter::FileKind::Object, exporter::FileKind::Image}) {
        const exporter::FileSet &set =
            kind == exporter::FileKind::Object ? plan.plan.objectSet : plan.plan.imageSet;
        exporter::forEachInOrder(set.get(), [&](const exporter::FileNode &node) {
            if (node.isNullObject) {
                ++nullObjects_;
            } else if (node.status == exporter::FileStatus::NotFound) {
                ++missing_;
            } else {
                files_.push_back(watch(node.destPath, kind));
            }
        });
    }
    scene_ = watch(plan.plan.scenePath, exporter::FileKind::Object);
    errInfoLog_ = watch(exporter::textOr(plan.paths.logsDestDir) + "/err_info.log",
                        exporter::FileKind::Object);
    modHistLog_ = watch(exporter::textOr(plan.paths.logsDestDir) + "/mod_hist.log",
                        exporter::FileKind::Object);
}

int ExportWatch::writtenSoFar() const {
    return static_cast<int>(std::count_if(files_.begin(), files_.end(),
                                          [](const Watched &file) { return file.changed(); }));
}

bool ExportWatch::holdsEarlierLogs() const {
    const auto earlier = [](const Watched &log) { return log.before && !log.changed(); };
    return earlier(errInfoLog_) || earlier(modHistLog_);
}

ExportSummary ExportWatch::summarize(double seconds) const {
    ExportSummary summary;
    summary.seconds = seconds;
    summary.nullObjects = nullObjects_;
    summary.missing = missing_;
    for (const Watched &file : files_) {
        const auto after = fileStateOf(file.path);
        if (after && after != file.before) {
            ++(file.kind == exporter::FileKind::Object ? summary.objectsWritten
                                                       : summary.imagesWritten);
            summary.writtenFiles.push_back(file.path);
        } else if (file.before && file.before->regular && after == file.before) {
            ++summary.unchanged;
            summary.unchangedFiles.push_back(file.path);
        }
    }
    if (scene_.changed()) {
        summary.scenePath = fs::path(scene_.path).lexically_normal().string();
    }
    if (errInfoLog_.changed()) {
        summary.errors = countErrors(errInfoLog_.path);
        if (*summary.errors > 0) {
            summary.errInfoPath = fs::path(errInfoLog_.path).lexically_normal().string();
        }
    }
    return summary;
}

void printSummary(const ExportSummary &summary, const std::string &exportFolder,
                  std::ostream &out) {
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.2f s", summary.seconds);
    const std::string errors = summary.errors
                                   ? plural(*summary.errors, "error", "errors")
                                   : std::string("errors unknown (no err_info.log was written)");
    out << "Export to " << exportFolder << ": "
        << plural(summary.objectsWritten, "object", "objects") << " and "
        << plural(summary.imagesWritten, "image or frame", "images and frames") << " written, "
        << summary.unchanged << " unchanged, "
        << plural(summary.nullObjects, "null object", "null objects") << ", " << summary.missing
        << " missing, " << errors << ", " << elapsed << '\n';
    if (summary.scenePath) {
        out << "Exported scene: " << *summary.scenePath << '\n';
    }
    if (summary.errInfoPath) {
        out << "Errors listed in: " << *summary.errInfoPath << '\n';
    }
}

std::optional<std::string> unwritableFolderReason(const std::string &nativePath) {
    std::error_code error;
    fs::path folder = fs::absolute(nativePath, error).lexically_normal();
    if (error) {
        return error.message();
    }
    // The export makes the folders that are missing, so the nearest one there must take them.
    while (true) {
        struct stat status {};
        if (::stat(folder.c_str(), &status) == 0) {
            if (!S_ISDIR(status.st_mode)) {
                return std::strerror(ENOTDIR);
            }
            if (::access(folder.c_str(), W_OK | X_OK) != 0) {
                return std::strerror(errno);
            }
            return std::nullopt;
        }
        if (errno != ENOENT) {
            return std::strerror(errno);
        }
        if (!folder.has_relative_path()) {
            return std::strerror(ENOENT);
        }
        folder = folder.parent_path();
    }
}

} // namespace zrhost
