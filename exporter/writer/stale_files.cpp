/*
 * Goes through the job's four destination folders and has the platform remove stale temporary
 * files from each, using a listing already made where there is one.
 */
#include "exporter/writer/stale_files.h"

#include <string>

#include "exporter/core/export_job.h"
#include "exporter/core/path_rules.h"
#include "platform/platform.h"

namespace exporter {

void removeStaleTemporaryFiles(const ExportJob &job, const FolderListings &listed) {
    for (const Text *folder : {&job.paths.scenesDestDir, &job.paths.objectsDestDir,
                               &job.paths.imagesDestDir, &job.paths.logsDestDir}) {
        const std::string path = textOr(*folder);
        if (path.empty()) {
            continue;
        }
        // Listings are looked up by the path with backslashes, while the platform gets the path as
        // the job holds it.
        if (const auto found = listed.find(toBackslashes(path)); found != listed.end()) {
            platform::removeStaleTemporaryFiles(path, found->second);
        } else if (const auto names = platform::folderEntryNames(path)) {
            platform::removeStaleTemporaryFiles(path, *names);
        }
    }
}

} // namespace exporter
