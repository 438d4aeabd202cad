// What went wrong in an export, told where the user looks: on stderr at the end of the run, a
// line per missing file (from the plan made before the run) and per failed write (from the
// err_info.log the run wrote), so that nobody has to open the log to learn which files.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "exporter/core/export_job.h"
#include "standin/scene.h"

namespace zrhost {

// The lines printed before the rest is left to err_info.log.
inline constexpr std::size_t PROBLEM_LINE_LIMIT = 20;

struct MissingFile {
    exporter::FileKind kind = exporter::FileKind::Image;
    std::optional<std::string> reference; // as the scene (or an object in it) wrote it
    std::string path;                     // native; where it was looked for
};

struct PlannedFiles {
    std::vector<MissingFile> missing; // objects, then images, each in the order met
    int found = 0;                    // files found (null objects are no files)
};

// The plan's missing files, each with the scene's reference to it where one names it.
PlannedFiles plannedFiles(const exporter::ExportJob &plan, const standin::Scene &scene);

// The native destinations of the writes err_info.log lists as failed (none when unreadable),
// each with the native path of its source where the log says that source changed while it was
// copied.
std::vector<std::string> failedWrites(const std::string &errInfoLogPath);

// "zrhost: missing image: REF (looked for PATH)" and "zrhost: write failed: PATH", the first
// PROBLEM_LINE_LIMIT of them, then how many more the log holds.
void printProblems(const std::vector<MissingFile> &missing, const std::vector<std::string> &failed,
                   std::ostream &err);

// The hint for a scene none of whose files was found: its paths are likely relative to
// another folder than the content folder.
void printContentHint(const PlannedFiles &files, const std::string &contentFolder,
                      std::ostream &err);

} // namespace zrhost
