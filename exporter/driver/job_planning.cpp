/*
 * Fills job.plan in a fixed order: the destination folders are checked, then the scene is walked
 * if asked, then the plan is settled. Planning from scratch clears the plan and walks the scene;
 * settling again keeps the files already listed. Either stops at the folder check and leaves the
 * offending path in job.plan.folderLeadingOut. Settling is handed a callback that rewrites an
 * object in memory and compares it with the file on disk.
 */
#include "exporter/driver/job_planning.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "exporter/core/export_job.h"
#include "exporter/core/module_state.h"
#include "exporter/core/path_rules.h"
#include "exporter/scan/export_planning.h"
#include "exporter/writer/object_rewrite.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace exporter {

namespace {

// True when the file at path holds exactly bytes, read to its end.
bool holdsExactly(std::string_view path, std::string_view bytes) {
    constexpr std::size_t PIECE = std::size_t{64} << 10;
    platform::BinaryFile file;
    if (!file.open(path, platform::BinaryFile::Mode::Read)) {
        return false;
    }
    std::vector<char> piece(PIECE);
    std::size_t offset = 0;
    for (;;) {
        const std::size_t got = file.read(piece.data(), PIECE);
        // The length test comes before the comparison, so std::equal cannot run past the end of
        // bytes; offset never exceeds bytes.size(), so the subtraction cannot wrap.
        if (file.failed() || got > bytes.size() - offset ||
            !std::equal(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(got),
                        bytes.begin() + static_cast<std::ptrdiff_t>(offset))) {
            return false;
        }
        offset += got;
        // A short piece counts as the end of the file. A match of exactly 131072 bytes takes two
        // full pieces, then a read of 0 that ends the loop.
        if (got < PIECE) {
            return offset == bytes.size();
        }
    }
}

// Settles what job.plan lists, unless a folder leads out of the export folder.
void settleChecked(ExportJob &job, bool walkScene) {
    job.plan.folderLeadingOut = folderLeadingOut(job);
    if (job.plan.folderLeadingOut) {
        return;
    }
    if (walkScene) {
        buildFileLists(scanInputOf(job, moduleState().services), job.plan);
    }
    settlePlan(job.plan, job.paths, rewriteKeepsBytesOf(job));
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
    // The lambda holds job by reference, so job must outlive it, and a call sees the image set as
    // it stands at that moment.
    return [&job](const FileNode &object) {
        // The references the rewrite could not relocate are reported only where it writes.
        std::vector<std::string> unrelocated;
        std::string rewritten;
        return rewriteObjectIntoMemory(object.sourcePath, job.plan.imageSet, job, unrelocated,
                                       rewritten) == RewriteResult::Written &&
               unrelocated.empty() && holdsExactly(object.sourcePath, rewritten);
    };
}

void planJobExport(ExportJob &job) {
    job.plan = ExportPlan{};
    settleChecked(job, true);
}

void settleJobPlan(ExportJob &job) { settleChecked(job, false); }

} // namespace exporter
