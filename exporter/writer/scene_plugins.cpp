/*
 * Finds the scene's plug-ins as a by-product of a full rewrite whose output is thrown away.
 */
#include "exporter/writer/scene_plugins.h"

#include "exporter/core/export_job.h"
#include "exporter/writer/scene_rewrite.h"
#include "exporter/writer/working_copy.h"

namespace exporter {

bool collectScenePlugins(const HostLocal *hostLocal, std::string_view scratchFolder,
                         ExportJob &job) {
    const WorkingCopy savedCopy(scratchFolder);
    const WorkingCopy rewrittenCopy(scratchFolder);
    // Without a place for the rewritten scene, the host is not asked to save at all.
    if (rewrittenCopy.path().empty() || !savedCopy.save(hostLocal)) {
        return false;
    }
    // Plug-ins are recorded line by line, so a rewrite that fails part way leaves those already
    // met in job.plugins.
    return rewriteSceneFile(savedCopy.path(), rewrittenCopy.path(), job.plan.objectSet,
                            job.plan.imageSet, job) == RewriteResult::Written;
}

} // namespace exporter
