/*
 * Runs the caller's export function over a list of scenes and folds the outcomes into one exit
 * status and one total. The count of files written so far is passed to the next scene, and the
 * summaries are kept until the loop is over. A cancelled scene or a usage error returns at once,
 * while another failure is remembered and the remaining scenes still run.
 */
#include "standin/cli/export/scene_exports.h"

#include <cstdio>

#include "standin/cli/console/progress_line.h"

namespace zrhost {

namespace {

std::string plural(int count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Sums the counts and the scenes' own times, so time spent between scenes is not in the total. The
// paths in the total stay unset, as they belong to single scenes.
void printTotal(const std::vector<ExportSummary> &summaries, const std::string &exportFolder,
                std::ostream &out) {
    ExportSummary total;
    for (const ExportSummary &summary : summaries) {
        total.objectsWritten += summary.objectsWritten;
        total.imagesWritten += summary.imagesWritten;
        total.unchanged += summary.unchanged;
        total.nullObjects += summary.nullObjects;
        total.missing += summary.missing;
        total.errors += summary.errors;
        total.bytesWritten += summary.bytesWritten;
        total.seconds += summary.seconds;
    }
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.2f s", total.seconds);
    out << "Total of " << plural(static_cast<int>(summaries.size()), "scene", "scenes") << " to "
        << exportFolder << ": " << plural(total.objectsWritten, "object", "objects") << " and "
        << plural(total.imagesWritten, "image or frame", "images and frames") << " written ("
        << standin::byteCount(double(total.bytesWritten)) << "), " << total.unchanged
        << " unchanged, " << plural(total.nullObjects, "null object", "null objects") << ", "
        << total.missing << " missing, " << plural(total.errors, "error", "errors") << ", "
        << elapsed << '\n';
}

} // namespace

int exportEachScene(const std::vector<std::string> &scenePaths,
                    const std::function<SceneOutcome(std::size_t, int)> &exportScene,
                    const std::string &exportFolder, bool json, std::ostream &out) {
    std::vector<ExportSummary> summaries;
    int written = 0;
    // The loop can change this to failed but never back, so a later success does not hide an
    // earlier failure.
    int status = EXIT_SUCCEEDED;
    for (std::size_t i = 0; i < scenePaths.size(); ++i) {
        if (!json) {
            out << "Scene " << i + 1 << " of " << scenePaths.size() << ": " << scenePaths[i]
                << '\n';
        }
        const SceneOutcome outcome = exportScene(i, written);
        // Leaves before the total is printed, even when earlier scenes have finished.
        if (outcome.status == EXIT_CANCELLED || outcome.status == EXIT_USAGE) {
            return outcome.status;
        }
        if (outcome.status != EXIT_SUCCEEDED) {
            status = EXIT_FAILED;
        }
        // A failed scene that has a summary still counts, while one without is absent from the
        // total: three scenes, one of them without a summary, print "Total of 2 scenes".
        if (outcome.summary) {
            // After 3 objects and 2 images, then 4 objects, the third scene is handed 9.
            written += outcome.summary->objectsWritten + outcome.summary->imagesWritten;
            summaries.push_back(*outcome.summary);
        }
    }
    if (!json) {
        printTotal(summaries, exportFolder, out);
    }
    return status;
}

} // namespace zrhost
