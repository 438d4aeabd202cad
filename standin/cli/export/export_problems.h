// What went wrong in an export, told where the user looks: on stderr at the end of the run, a
// line per missing file and per failed write with the system's reason, as the run reported
// them, so that nobody has to open the log to learn which files.
#pragma once

#include <ostream>
#include <string>

#include "standin/cli/export/export_report.h"

namespace zrhost {

// "zrhost: missing image: REF (looked for PATH)" and "zrhost: write failed: PATH: REASON" (for a
// source that changed while it was copied, "PATH (its source changed while it was copied:
// SOURCE)"), every path native, the first PROBLEM_LINE_LIMIT of them, then how many more and
// where they are listed.
void printProblems(const ExportReport &report, std::ostream &err);

// The hint for a scene none of whose files was found: its paths are likely relative to
// another folder than the content folder.
void printContentHint(const ExportReport &report, const std::string &contentFolder,
                      std::ostream &err);

} // namespace zrhost
