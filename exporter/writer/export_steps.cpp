#include "exporter/writer/export_steps.h"

#include <new>
#include <string>
#include <string_view>

#include "exporter/core/export_job.h"
#include "exporter/core/host_feedback.h"
#include "exporter/scan/path_rules.h"
#include "exporter/writer/file_copy.h"
#include "exporter/writer/object_rewrite.h"
#include "exporter/writer/scene_rewrite.h"
#include "exporter/writer/working_copy.h"
#include "exporter/writer/write_errors.h"
#include "platform/platform.h"

namespace exporter {

namespace {

void stepForEntry(const ExportJob &job, const FileNode &node) {
    stepMonitor(job, 0, nullptr, node.fileName.c_str());
    stepMonitor(job, 1, nullptr, nullptr);
}

} // namespace

void createContentDirectories(ExportJob &job) {
    const std::string &exportDir = textOr(job.exportDirEdit);
    platform::makeDirectories(exportDir);
    if (job.projectNameEdit && !job.projectNameEdit->empty()) {
        for (const char *top : {"scenes", "objects", "images", "logs"}) {
            platform::makeDirectory(exportDir + "/" + top);
        }
    }
    for (const Text *folder :
         {&job.scenesDestDir, &job.objectsDestDir, &job.imagesDestDir, &job.logsDestDir}) {
        platform::makeDirectory(textOr(*folder));
    }
}

void exportImageFiles(const FileSet &imageSet, ExportJob &job) {
    forEachInOrder(imageSet.get(), [&job](const FileNode &node) {
        stepForEntry(job, node);
        if (node.isOwnDestination == 1) {
            return;
        }
        // A source that cannot be read was reported by the scan already.
        if (copyFile(node.sourcePath, node.destPath).result == CopyResult::WriteFailed) {
            addWriteError(node.destPath, job);
        }
    });
}

void exportObjectFiles(const FileSet &objectSet, const FileSet &imageSet, ExportJob &job) {
    forEachInOrder(objectSet.get(), [&job, &imageSet](const FileNode &node) {
        stepForEntry(job, node);
        if (node.isNullObject == 1 || node.isOwnDestination == 1) {
            return;
        }
        if (rewriteObjectFile(node.sourcePath, node.destPath, imageSet, job) ==
            RewriteResult::WriteFailed) {
            addWriteError(node.destPath, job);
        }
    });
}

std::int32_t exportSceneFile(const HostLocal *hostLocal, ExportJob &job) {
    const std::string &outputPath = textOr(job.modifiedScenePath);
    const WorkingCopy workingCopy(textOr(job.scenesDestDir));
    if (!workingCopy.save(hostLocal)) {
        showErrorMessage("Unable to create temporary copy of scene", nullptr);
        // The exported scene is the destination that was not created: without an entry the
        // run would end with "Processing Complete" over a tree that holds no scene.
        addWriteError(outputPath, job);
        return 0;
    }
    // A working copy that cannot be read back leaves the tree without a scene, as a refused
    // save does.
    if (rewriteSceneFile(workingCopy.path(), outputPath, job.objectSet, job.imageSet, job) !=
        RewriteResult::Written) {
        addWriteError(outputPath, job);
    }
    return 1;
}

} // namespace exporter
