#include "exporter/driver/job_planning.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"
#include "exporter/core/path_rules.h"
#include "exporter/scan/export_planning.h"
#include "exporter/writer/object_rewrite.h"
#include "exporter/writer/working_copy.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace exporter {

namespace {

bool holdSameBytes(std::string_view one, std::string_view other) {
    constexpr std::size_t PIECE = std::size_t{64} << 10;
    platform::BinaryFile first;
    platform::BinaryFile second;
    if (!first.open(one, platform::BinaryFile::Mode::Read) ||
        !second.open(other, platform::BinaryFile::Mode::Read)) {
        return false;
    }
    std::vector<char> firstPiece(PIECE);
    std::vector<char> secondPiece(PIECE);
    for (;;) {
        const std::size_t got = first.read(firstPiece.data(), PIECE);
        if (second.read(secondPiece.data(), PIECE) != got || first.failed() || second.failed() ||
            !std::equal(firstPiece.begin(), firstPiece.begin() + static_cast<std::ptrdiff_t>(got),
                        secondPiece.begin())) {
            return false;
        }
        if (got < PIECE) {
            return true;
        }
    }
}

// Settles what job.plan lists, unless a folder leads out of the export folder.
void settleChecked(ExportJob &job, const DestinationLooked &looked, bool walkScene) {
    job.plan.folderLeadingOut = folderLeadingOut(job);
    if (job.plan.folderLeadingOut) {
        return;
    }
    if (walkScene) {
        buildFileLists(scanInputOf(job, moduleState().services), job.plan);
    }
    settlePlan(job.plan, job.paths, looked, rewriteKeepsBytesOf(job));
}

} // namespace

std::optional<std::string> folderLeadingOut(const ExportJob &job) {
    if (job.paths.hasExportDir == 0) {
        return std::nullopt;
    }
    const std::string &exportDir = textOr(job.choices.exportDirEdit);
    for (const Text *folder : {&job.paths.scenesDestDir, &job.paths.objectsDestDir,
                               &job.paths.imagesDestDir, &job.paths.logsDestDir}) {
        if (!platform::leadsInside(textOr(*folder), exportDir)) {
            return toBackslashes(textOr(*folder));
        }
    }
    return std::nullopt;
}

RewriteKeepsBytes rewriteKeepsBytesOf(const ExportJob &job) {
    return [&job](const FileNode &object) {
        // Without a Temp folder the scratch file would land wherever the host happens to run.
        if (textOr(job.paths.tempDir).empty()) {
            return false;
        }
        const WorkingCopy scratch(textOr(job.paths.tempDir));
        if (scratch.path().empty()) {
            return false;
        }
        // The references the rewrite could not relocate are reported only where it writes.
        std::vector<std::string> unrelocated;
        return rewriteObjectFile(object.sourcePath, scratch.path(), job.plan.imageSet, job,
                                 unrelocated) == RewriteResult::Written &&
               unrelocated.empty() && holdSameBytes(object.sourcePath, scratch.path());
    };
}

void planJobExport(ExportJob &job, const DestinationLooked &looked) {
    job.plan = ExportPlan{};
    settleChecked(job, looked, true);
}

void settleJobPlan(ExportJob &job, const DestinationLooked &looked) {
    settleChecked(job, looked, false);
}

} // namespace exporter
