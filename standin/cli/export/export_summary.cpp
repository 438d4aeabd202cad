/*
 * Turns the counts of a finished export report into a plain value, then prints that value as one
 * line of totals with up to two lines after it. The summary holds its own copies of the paths, so
 * printing it needs nothing from the report, and the same value can be kept and added to others.
 */
#include "standin/cli/export/export_summary.h"

#include <cstdio>

#include "standin/cli/console/progress_line.h"

namespace zrhost {

namespace {

// A count of 1 takes the singular, so zero reads "0 objects".
std::string plural(int count, const char *one, const char *many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

} // namespace

ExportSummary summaryOf(const ExportReport &report, double seconds) {
    ExportSummary summary;
    summary.objectsWritten = report.objectsWritten();
    summary.imagesWritten = report.imagesWritten();
    summary.unchanged = report.unchanged();
    summary.nullObjects = report.nullObjects();
    summary.missing = report.missing();
    summary.errors = report.errors();
    summary.bytesWritten = report.bytesWritten();
    summary.seconds = seconds;
    summary.scenePath = report.sceneFile();
    // With no errors the path stays unset, and that alone keeps the "Errors listed in" line out of
    // printSummary.
    if (report.errors() > 0) {
        summary.errInfoPath = report.errInfoLog();
    }
    return summary;
}

void printSummary(const ExportSummary &summary, const std::string &exportFolder,
                  std::ostream &out) {
    char elapsed[32];
    // snprintf cuts at 32 bytes with the terminator, so a huge time is shortened and not overrun;
    // 3.14159 gives "3.14 s".
    std::snprintf(elapsed, sizeof elapsed, "%.2f s", summary.seconds);
    out << "Export to " << exportFolder << ": "
        << plural(summary.objectsWritten, "object", "objects") << " and "
        << plural(summary.imagesWritten, "image or frame", "images and frames") << " written ("
        << standin::byteCount(double(summary.bytesWritten)) << "), " << summary.unchanged
        << " unchanged, " << plural(summary.nullObjects, "null object", "null objects") << ", "
        << summary.missing << " missing, " << plural(summary.errors, "error", "errors") << ", "
        << elapsed << '\n';
    if (summary.scenePath) {
        out << "Exported scene: " << *summary.scenePath << '\n';
    }
    if (summary.errInfoPath) {
        out << "Errors listed in: " << *summary.errInfoPath;
        // At exactly ERR_INFO_LOG_ENTRIES errors the list is whole, so the remark starts with one
        // error more.
        if (summary.errors > ERR_INFO_LOG_ENTRIES) {
            out << " (the first " << ERR_INFO_LOG_ENTRIES << "; mod_hist.log lists every file)";
        }
        out << '\n';
    }
}

} // namespace zrhost
