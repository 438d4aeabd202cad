/*
 * Prints the closing problem lines of an export from the lists and counts of its ExportReport,
 * missing files before failed writes. The report caps its lists but not its counts, so the lists
 * supply the lines and the counts tell how many were left out.
 */
#include "standin/cli/export/export_problems.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zrhost {

void printProblems(const ExportReport &report, std::ostream &err) {
    std::vector<std::string> lines;
    for (const MissingFile &file : report.missingFiles()) {
        std::string line =
            std::string("zrhost: missing ") + (file.object ? "object" : "image") + ": ";
        line +=
            file.reference.empty() ? file.path : file.reference + " (looked for " + file.path + ")";
        lines.push_back(std::move(line));
    }
    for (const FailedWrite &failed : report.failedWrites()) {
        lines.push_back("zrhost: write failed: " + failed.text);
    }
    // Each list may hold PROBLEM_LINE_LIMIT entries, so together they can exceed it and are cut
    // again here.
    const std::size_t shown = std::min(lines.size(), PROBLEM_LINE_LIMIT);
    for (std::size_t index = 0; index < shown; ++index) {
        err << lines[index] << '\n';
    }
    // With 30 missing files and 5 failed writes, lines holds 20 + 5 = 25, 20 are shown, and the
    // rest is 35 - 20 = 15, not 5.
    const int all = report.missing() + report.failedWriteCount();
    if (static_cast<std::size_t>(all) <= shown) {
        return;
    }
    err << "zrhost: and " << all - static_cast<int>(shown) << " more";
    if (!report.errInfoLog()) {
        err << " (no err_info.log was written)\n";
    } else if (report.errors() > ERR_INFO_LOG_ENTRIES) {
        err << "; err_info.log holds the first " << ERR_INFO_LOG_ENTRIES << " of the run's "
            << report.errors() << " errors and mod_hist.log lists every file\n";
    } else {
        err << " in err_info.log\n";
    }
}

void printContentHint(const ExportReport &report, const std::string &contentFolder,
                      std::ostream &err) {
    // Null objects count as neither found nor missing, so they don't hold the hint back.
    if (report.found() == 0 && report.missing() > 0) {
        err << "zrhost: hint: none of the scene's files is in the content folder " << contentFolder
            << "; --content DIR names the folder its paths start from\n";
    }
}

} // namespace zrhost
